#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "ui/dev_seed.hpp"
#include "ui/model/host_backend.hpp"
#include "ui/host_fixture.hpp"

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

using HostIntegration = test::HostFixture;

TEST_F(HostIntegration, LaunchShowsTheStoresAndShutdownLeavesTheFolderFree)
{
    saveKey("sk-test-key-0123456789");
    auto& m = launch();
    ASSERT_FALSE(m.startFailed());
    ASSERT_TRUE(m.status());
    ASSERT_TRUE(m.status()->running);
    const auto port = m.status()->port;
    EXPECT_GT(port, 0);
    EXPECT_EQ(m.snapshot().gatewayURL, "http://kitchen-pc.local:" + std::to_string(port));
    ASSERT_TRUE(m.snapshot().credential);
    EXPECT_EQ(m.snapshot().credential->source, CredentialSource::saved);
    EXPECT_EQ(m.status()->credential, "saved");
    EXPECT_EQ(m.page(), Page::bot) << "a key and no bot";
    EXPECT_TRUE(m.loaded());
    EXPECT_TRUE(fs::exists(home.controlSocket()));
    EXPECT_TRUE(OwnerLock::isHeld(home.gatewayLock()));

    // The loop keeps the picture current.
    const auto before = m.refreshes();
    EXPECT_TRUE(test::spinUntil([&] { return m.refreshes() > before; }, 10000));

    test::await(m.shutdown());
    EXPECT_FALSE(fs::exists(home.controlSocket()));
    EXPECT_FALSE(OwnerLock::isHeld(home.gatewayLock()));
    test::spinUntil([&] { return m.poll().done(); }, 5000);
    model.reset();

    // The control socket's thread lets go of the core loop on its own time; the loop must not be
    // freed under it (under ASan a thread touching the freed loop fails here).
    EXPECT_TRUE(test::spinUntil([] { return !threadNamed("velmora.control"); }, 5000));
}

TEST_F(HostIntegration, AnActionStillWaitingOnTheHostWhenTheModelGoesIsLetGoSafely)
{
    auto& m = launch();
    test::await(m.shutdown());
    spawn(m.setUsageCounts(true));  // its settings write is on its way to the core thread
    model.reset();
    // Its result comes back to a model that is gone: the action is dropped without holding the
    // last share of the host, which would then go here, after its core loop (ASan fails here).
    test::spinFor(300);
}

// The import's probe of the earlier gateway's ports connects to them and may wait (a hung gateway
// with a full backlog); the core thread goes on serving the model meanwhile.
TEST_F(HostIntegration, TheImportsPortProbeWaitsOffTheCoreThread)
{
    DevSeed::writeLegacyFolder(dir / "user");
    HostBackend backend(home, env(), AppPrefs{});
    std::promise<void> release;
    auto released = release.get_future().share();
    auto probing = std::make_shared<std::atomic<bool>>(false);
    auto import = backend.importLegacy(dir / "user" / ".velmora", {}, FileUtil::nowMs(),
                                       [released, probing](std::int64_t) {
                                           *probing = true;
                                           released.wait();
                                           return true;
                                       });
    ASSERT_TRUE(test::spinUntil([&] { return probing->load(); }));
    auto status = backend.status();
    const bool answered = test::spinUntil([&] { return status.done(); }, 5000);
    release.set_value();
    EXPECT_TRUE(answered) << "the core thread waited for the probe";
    EXPECT_THROW(test::await(std::move(import)), TSImport::ImportError);
    test::await(std::move(status));
}

} // namespace
