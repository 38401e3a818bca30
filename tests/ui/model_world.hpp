#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "ui/fake_backend.hpp"
#include "ui/model/app_model.hpp"
#include "ui/model/system_appearance.hpp"
#include "ui/qt_wait.hpp"

namespace velmora::test {

// The desktop's mode as a test sets it.
class FakeAppearance final : public SystemAppearance {
public:
    bool isDark = false;
    bool dark() const override { return isDark; }
    void set(bool dark)
    {
        isDark = dark;
        emit changed();
    }
};

// A model on a temporary data folder, with the scripted host and a fixed host name.
struct ModelWorld {
    TempDir dir;
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::shared_ptr<std::atomic<int>> hostNameCalls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> libraryCalls = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<AppModel> model;
    FakeAppearance* appearance = nullptr;  // owned by the model once it asked for it
    int activations = 0;
    std::vector<std::string> opened;  // web pages opened
    AppPlacement placement = AppPlacement::applications;  // where the program seems to run from
    bool signs = true;  // false: no signing tool, as on a desktop without one
    // Where a state puts developer mode's login item once the model is made (putLoginItem).
    std::optional<LoginItemState> loginItem;
    std::optional<LoginItemError::Kind> loginFailure;

    AppEnv env() const
    {
        AppEnv e;
        e.home = dir / "data";
        e.userHome = dir / "user";
        e.fakeLoginItem = true;
        e.placement = placement;
        // The scripted host signs by itself; the model needs to know that signing is possible.
        if (signs)
            e.sign = AppEnv::copyingSigner;
        e.library = [calls = libraryCalls] {
            ++*calls;
            return std::optional<std::vector<std::string>>(std::vector<std::string>{"Ask Kitchen"});
        };
        return e;
    }

    AppModel::Setup setup(bool* backendMade = nullptr)
    {
        AppModel::Setup s;
        s.backend = [script = script, backendMade](const Home&, const AppEnv&, const AppPrefs&) {
            if (backendMade)
                *backendMade = true;
            return std::unique_ptr<ModelBackend>(std::make_unique<FakeBackend>(script));
        };
        s.bundle = VELMORA_TEST_RESOURCES;
        s.program = "/usr/bin/velmora";
        s.preferredLanguages = std::vector<std::string>{"en-US"};
        s.hostName = [calls = hostNameCalls] {
            ++*calls;
            return std::string("kitchen-pc");
        };
        auto* self = this;
        s.appearance = [self] {
            auto made = std::make_unique<FakeAppearance>();
            self->appearance = made.get();
            return std::unique_ptr<SystemAppearance>(std::move(made));
        };
        s.activate = [self] { ++self->activations; };
        s.openUrl = [self](const std::string& url) { self->opened.push_back(url); };
        return s;
    }

    AppModel& make(AppEnv e)
    {
        model = std::make_unique<AppModel>(std::move(e), setup());
        return *model;
    }
    AppModel& make() { return make(env()); }

    // Puts developer mode's login item in `state` as if the switch had been turned, then records
    // `failure` as the outcome of a later turn that did not work. False when the model uses the
    // desktop's login items.
    bool putLoginItem(LoginItemState state, std::optional<LoginItemError::Kind> failure)
    {
        auto* fake = model ? dynamic_cast<FakeLoginItems*>(&model->loginItems()) : nullptr;
        if (!fake)
            return false;
        fake->translocated = false;
        fake->awaitsApproval = state == LoginItemState::needsApproval;
        model->setLoginItem(state != LoginItemState::off);
        if (failure)
            model->setLoginItemError(failure);
        return true;
    }

    // Shuts a launched model down and destroys it.
    void end()
    {
        if (model && model->poll())
            await(model->shutdown());
        model.reset();
    }
};

} // namespace velmora::test
