/*
 * Runs an AppModel with its own backend on a temporary folder, with a loopback fake as the bot
 * service, and takes it down after the test. A test first writes what the launch should find, such
 * as a key, then calls launch, which returns once the model's launch has ended. What the test
 * leaves running is shut down before the model is freed.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/credentials.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"
#include "ui/model/app_model.hpp"
#include "ui/qt_wait.hpp"

namespace velmora::test {

// The model over a real gateway host on a temporary data folder, the bot service faked on loopback.
struct HostFixture : ::testing::Test {
    // Declared first, so it is destroyed last: home and the model work inside this folder.
    TempDir dir;
    FakeBdk bdk;
    Home home{dir / "data"};
    std::unique_ptr<AppModel> model;

    HostFixture()
    {
        home.prepare();
        AppPrefs prefs;
        prefs.keepAwake = false;  // no logind in a test
        prefs.save(home);
    }

    void saveKey(std::string_view key) const { Credentials(home.apiKey(), dir / "user").save(key); }

    AppEnv env() const
    {
        AppEnv e;
        e.home = dir / "data";
        e.userHome = dir / "user";
        // Port 0 lets the system pick a free port, so tests do not collide on a fixed one.
        e.port = 0;
        e.bind = "127.0.0.1";
        e.bdkBaseURL = bdk.baseURL();
        e.fakeLoginItem = true;
        e.placement = AppPlacement::applications;
        return e;
    }

    static AppModel::Setup setup()
    {
        AppModel::Setup s;
        s.bundle = VELMORA_TEST_RESOURCES;
        s.program = "/usr/bin/velmora";
        s.preferredLanguages = std::vector<std::string>{"en"};
        s.hostName = [] { return std::string("kitchen-pc"); };
        return s;
    }

    AppModel& launch(AppEnv e)
    {
        model = std::make_unique<AppModel>(std::move(e), setup());
        await(model->launch());
        return *model;
    }
    AppModel& launch() { return launch(env()); }

    // The texts of the notices shown now.
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> out;
        for (const auto& t : model->toasts())
            out.push_back(t.text.toStdString());
        return out;
    }
    std::optional<AcceptedState> access() const
    {
        const auto& c = model->snapshot().credential;
        // Empty means no credential at all, which is not the same as one still unchecked.
        return c ? std::optional<AcceptedState>(c->access) : std::nullopt;
    }

    void TearDown() override
    {
        // A test may already have dropped the model itself.
        if (model) {
            await(model->shutdown());
            // The poll task belongs to the model, so it gets time to end before the reset below.
            spinUntil([&] { return model->poll().done(); }, 5000);
        }
        model.reset();
    }
};

} // namespace velmora::test
