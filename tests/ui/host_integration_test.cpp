#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/store/credentials.hpp"
#include "core/store/file_lock.hpp"
#include "support/fake_bdk.hpp"
#include "support/temp_dir.hpp"
#include "ui/model/app_model.hpp"
#include "ui/qt_wait.hpp"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Whether a thread of this process has the name `name`.
bool threadNamed(const std::string& name)
{
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}

// The model over a real gateway host on a temporary data folder, the bot service faked on loopback.
TEST(HostIntegration, LaunchShowsTheStoresAndShutdownLeavesTheFolderFree)
{
    test::TempDir dir;
    test::FakeBdk bdk;
    const Home home(dir / "data");
    home.prepare();
    AppPrefs prefs;
    prefs.keepAwake = false;  // no logind in a test
    prefs.save(home);
    Credentials(home.apiKey(), dir / "user").save("sk-test-key-0123456789");

    AppEnv env;
    env.home = dir / "data";
    env.userHome = dir / "user";
    env.port = 0;
    env.bind = "127.0.0.1";
    env.bdkBaseURL = bdk.baseURL();
    env.fakeLoginItem = true;
    env.placement = AppPlacement::applications;
    AppModel::Setup setup;
    setup.bundle = VELMORA_TEST_RESOURCES;
    setup.program = "/usr/bin/velmora";
    setup.preferredLanguages = std::vector<std::string>{"en"};
    setup.hostName = [] { return std::string("kitchen-pc"); };

    auto model = std::make_unique<AppModel>(env, setup);
    test::await(model->launch());
    ASSERT_FALSE(model->startFailed());
    ASSERT_TRUE(model->status());
    ASSERT_TRUE(model->status()->running);
    const auto port = model->status()->port;
    EXPECT_GT(port, 0);
    EXPECT_EQ(model->snapshot().gatewayURL, "http://kitchen-pc.local:" + std::to_string(port));
    ASSERT_TRUE(model->snapshot().credential);
    EXPECT_EQ(model->snapshot().credential->source, CredentialSource::saved);
    EXPECT_EQ(model->status()->credential, "saved");
    EXPECT_EQ(model->page(), Page::bot) << "a key and no bot";
    EXPECT_TRUE(model->loaded());
    EXPECT_TRUE(fs::exists(home.controlSocket()));
    EXPECT_TRUE(OwnerLock::isHeld(home.gatewayLock()));

    // The loop keeps the picture current.
    const auto before = model->refreshes();
    EXPECT_TRUE(test::spinUntil([&] { return model->refreshes() > before; }, 10000));

    test::await(model->shutdown());
    EXPECT_FALSE(fs::exists(home.controlSocket()));
    EXPECT_FALSE(OwnerLock::isHeld(home.gatewayLock()));
    test::spinUntil([&] { return model->poll().done(); }, 5000);
    model.reset();

    // The control socket's thread lets go of the core loop on its own time; the loop must not be
    // freed under it (under ASan a worker touching the freed loop fails here).
    EXPECT_TRUE(test::spinUntil([] { return !threadNamed("velmora.control"); }, 5000));
}

} // namespace
