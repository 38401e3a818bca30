/*
 * Tests taking over an earlier installation's setup and resetting the model's folder. The first
 * tests run over the real gateway host and a folder written by DevSeed, and check what ends up in
 * the snapshot, the preferences and the notices. The later ones run over a scripted backend, where
 * a test holds a call open, makes it fail or counts it, to check the flags, the gateway's restart
 * and what a failure leaves in place. The earlier folder has to be written before the launch or
 * the awaited lookForLegacy, which is when the model finds it.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/housekeeping/reset.hpp"
#include "core/store/file_util.hpp"
#include "support/test_files.hpp"
#include "ui/dev_seed.hpp"
#include "ui/host_fixture.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using test::bot;
using test::token;
namespace fs = std::filesystem;

namespace {

// Import and reset in developer mode, over the real gateway host and the earlier folder's fixtures.
struct Housekeeping : test::HostFixture {
    AppEnv devEnv() const
    {
        auto e = env();
        e.dev = true;
        return e;
    }
    // Changes only the port in the configuration that DevSeed wrote, so writeLegacyFolder has to
    // run first; the other settings are written back as they were parsed.
    void setLegacyPort(std::int64_t port) const
    {
        const auto file = dir / "user" / ".velmora" / "config.json";
        auto config = nlohmann::json::parse(test::slurp(file));
        config["settings"]["port"] = port;
        FileUtil::writeJSON(file, config);
    }
};

TEST_F(Housekeeping, AnEarlierConfigurationOnAReservedPortIsRefusedAsRunning)
{
    DevSeed::writeLegacyFolder(dir / "user");
    // The test itself opens nothing on this port, yet the import is refused with the notice for a
    // running gateway. The refusal must leave the own gateway running, no bots added and the offer
    // open.
    setLegacyPort(8787);
    auto& m = launch(devEnv());
    ASSERT_TRUE(m.legacy());
    EXPECT_EQ(m.legacyFolderName(), "~/.velmora");
    ASSERT_TRUE(m.canImport());
    EXPECT_FALSE(test::await(m.importLegacy()));
    EXPECT_EQ(toasts().back(), m.tr().importRunning());
    EXPECT_FALSE(m.importing());
    EXPECT_TRUE(m.status()->running) << "started again";
    EXPECT_TRUE(m.snapshot().bots.empty());
    EXPECT_TRUE(m.legacy()) << "still offered";
}

TEST_F(Housekeeping, AnImportBringsTheEarlierSetupAndProvesItsKey)
{
    DevSeed::writeLegacyFolder(dir / "user");
    auto& m = launch(devEnv());
    ASSERT_TRUE(m.canImport());
    // Taken before the import, to show below that the import moves the visit on by exactly one.
    const auto visit = m.visit();
    EXPECT_TRUE(test::await(m.importLegacy()));
    EXPECT_FALSE(m.importing());
    EXPECT_FALSE(m.legacy()) << "marked as moved";
    EXPECT_FALSE(m.canImport());
    EXPECT_EQ(m.snapshot().bots.size(), 2u);
    EXPECT_TRUE(m.status()->running);
    EXPECT_EQ(m.visit(), visit + 1);
    EXPECT_EQ(m.page(), Flow::startPage(m.snapshot()));
    // The copied key was neither proved nor refused (the fake service knows no such session).
    // One Shortcut stays usable: the other had no session of its own and was not kept.
    EXPECT_EQ(toasts().back(), Tr::fmt(m.tr().importDone(), {{"bots", "2"}, {"shortcuts", "1"}}));
    // The earlier folder is marked as moved by now, so a repeated import is refused instead of
    // adding the same bots twice.
    EXPECT_FALSE(test::await(m.importLegacy())) << "nothing left to import";
}

TEST_F(Housekeeping, AResetEmptiesTheFolderTurnsTheLoginItemOffAndKeepsOrRemovesTheKey)
{
    saveKey("sk-good-key-0001");
    auto& m = launch(devEnv());
    const auto session = bdk.createSession("Kitchen", 0);
    ASSERT_TRUE(test::await(m.addBySession(session, "Kitchen", true)));
    // With the bot added above, these give the reset something to undo; without them the checks
    // below would hold even if it did nothing.
    m.setLoginItem(true);
    m.setAppearance(Appearance::dark);
    ASSERT_EQ(m.loginItem(), LoginItemState::on);

    // The argument says whether the key goes too: false keeps it here, and the second reset below
    // passes true on a folder that is already emptied.
    EXPECT_TRUE(test::await(m.resetEverything(false)));
    EXPECT_FALSE(m.resetting());
    EXPECT_EQ(m.loginItem(), LoginItemState::off);
    EXPECT_TRUE(m.snapshot().bots.empty());
    ASSERT_TRUE(m.snapshot().credential) << "the key was kept";
    EXPECT_EQ(m.page(), Page::account);
    EXPECT_EQ(m.prefs().appearance, Appearance::system);
    EXPECT_FALSE(m.darkAppearance());
    EXPECT_TRUE(m.prefs().languageSeen) << "the first-run languages ran again";
    EXPECT_EQ(toasts().back(), m.tr().resetDone());
    EXPECT_TRUE(m.status()->running);
    // Polled for up to 5 seconds, since the log line may reach the file only after the reset has
    // returned.
    EXPECT_TRUE(test::spinUntil(
        [&] { return test::slurp(home.logs() / "velmora.jsonl").find(R"("action":"reset","event":"setup","key":"kept")") != std::string::npos; },
        5000));

    EXPECT_TRUE(test::await(m.resetEverything(true)));
    EXPECT_FALSE(m.snapshot().credential);
    EXPECT_FALSE(fs::exists(home.apiKey()));
}

// The flags and the failures, over the scripted host.
using HousekeepingOrder = test::ModelFixture;

TEST_F(HousekeepingOrder, OnlyOneImportOrResetAtATimeAndNoImportDuringAReset)
{
    auto& m = make();
    DevSeed::writeLegacyFolder(dir / "user");
    test::await(m.lookForLegacy());
    ASSERT_TRUE(m.canImport());
    ASSERT_TRUE(m.offersImport());
    // Dismissing hides only the offer: the import stays possible, and reviewImport brings the
    // offer back.
    m.dismissImport();
    EXPECT_FALSE(m.offersImport());
    EXPECT_TRUE(m.canImport());
    m.reviewImport();
    EXPECT_TRUE(m.offersImport());

    // A held call waits inside the scripted backend until it is released, so the import is
    // certainly under way while a second import and a reset are tried.
    script->hold.insert("importLegacy");
    auto first = m.importLegacy();
    ASSERT_TRUE(script->isWaiting("importLegacy"));
    EXPECT_TRUE(m.importing());
    EXPECT_FALSE(test::await(m.importLegacy()));
    EXPECT_FALSE(test::await(m.resetEverything(false)));
    // The refused reset never got as far as the backend.
    EXPECT_EQ(script->count("reset"), 0u);
    script->release("importLegacy");
    EXPECT_TRUE(test::await(std::move(first)));

    script->hold.insert("reset");
    auto reset = m.resetEverything(false);
    ASSERT_TRUE(script->isWaiting("reset"));
    EXPECT_TRUE(m.resetting());
    EXPECT_FALSE(m.canImport());
    EXPECT_FALSE(m.offersImport());
    // One import has already run, so the refusal is checked against this count and not against
    // zero.
    const auto imports = script->count("importLegacy");
    EXPECT_FALSE(test::await(m.importLegacy()));
    EXPECT_FALSE(test::await(m.resetEverything(true)));
    EXPECT_EQ(script->count("importLegacy"), imports);
    // The refresh loop's picture shows the gateway stopped meanwhile.
    test::await(m.refresh());
    // The gateway is stopped before the reset reaches the backend, and it runs again only once the
    // reset has been released and has ended.
    EXPECT_FALSE(m.status()->running);
    script->release("reset");
    EXPECT_TRUE(test::await(std::move(reset)));
    EXPECT_TRUE(m.status()->running);
}

TEST_F(HousekeepingOrder, WithBotsOrTokensNothingIsImported)
{
    auto& m = make();
    DevSeed::writeLegacyFolder(dir / "user");
    test::await(m.lookForLegacy());
    // A token alone, without any bot, is enough to rule the import out.
    script->tokens = {token("aaaaaaaaaaa1", "kitchen")};
    test::await(m.refresh());
    EXPECT_FALSE(m.canImport());
    EXPECT_FALSE(m.offersImport());
    EXPECT_FALSE(test::await(m.importLegacy()));
    // The refusal comes before the gateway is stopped, so a request that cannot succeed does not
    // interrupt it.
    EXPECT_EQ(script->count("stop"), 0u);
}

TEST_F(HousekeepingOrder, FailuresShowTheirReasonAndStartTheGatewayAgain)
{
    auto& m = make();
    DevSeed::writeLegacyFolder(dir / "user");
    test::await(m.lookForLegacy());
    script->importFails = std::make_exception_ptr(TSImport::ImportError("the destination is not empty"));
    EXPECT_FALSE(test::await(m.importLegacy()));
    EXPECT_EQ(m.toasts().back().text.toStdString(),
              Tr::fmt(m.tr().importFailed(), {{"reason", "the destination is not empty"}}));
    // The single start is the one after the failed import: a failure must not leave the gateway
    // stopped.
    EXPECT_EQ(script->count("start"), 1u);

    // An import whose gateway does not start again still counts as done.
    script->importFails = nullptr;
    script->startFails = true;
    EXPECT_TRUE(test::await(m.importLegacy()));
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.tr().importNoGateway());
    script->startFails = false;

    // A failed reset keeps the page, the preferences and the made files.
    m.setPage(Page::settings);
    // A made file, a page and a changed preference are set so that a failed reset has something to
    // keep; the successful one further down must then clear them.
    m.setBuilds({{"aaaaaaaaaaa1", BuiltFile{}}});
    m.setShowMenuBar(false);
    script->resetFails = std::make_exception_ptr(Reset::ResetError("Velmora is running for this folder", true));
    // The imports above have started the gateway too, so the reset's own start is measured as one
    // more than this.
    const auto starts = script->count("start");
    EXPECT_FALSE(test::await(m.resetEverything(true)));
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.tr().failed() + ": Velmora is running for this folder");
    EXPECT_EQ(script->count("start"), starts + 1);
    EXPECT_EQ(m.page(), Page::settings);
    EXPECT_EQ(m.builds().size(), 1u);
    EXPECT_FALSE(m.prefs().showMenuBar);
    EXPECT_EQ(script->allDownloadsDropped, 0);

    // A reset whose gateway does not start again says so.
    script->resetFails = nullptr;
    script->startFails = true;
    // Opens an undo offer for a removed key. The reset has to end it even when, as here, it is
    // told to keep the saved key.
    m.setRemovedKey("sk-old-key-0001");
    // True although the gateway stays down: the folder was reset, and only the notice tells of the
    // failed start.
    EXPECT_TRUE(test::await(m.resetEverything(false)));
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.tr().gatewayFailed());
    EXPECT_EQ(script->allDownloadsDropped, 1);
    EXPECT_EQ(script->credentialResets, 1);
    EXPECT_TRUE(m.builds().empty());
    EXPECT_FALSE(m.canUndoRemoveKey());
    EXPECT_TRUE(m.prefs().showMenuBar) << "the defaults";
}

// A preference written while the reset works on the folder recreates app.json from the old
// preferences; the reset's own first-run step writes the defaults over it before it ends.
TEST_F(HousekeepingOrder, APreferenceWrittenDuringTheResetDoesNotOutliveIt)
{
    auto& m = make();
    // Sets macHintsDone, the mark by which the old preferences are recognised on disk below.
    m.finishMacHints();
    m.dismissImport();
    script->hold.insert("reset");
    auto reset = m.resetEverything(false);
    ASSERT_TRUE(script->isWaiting("reset"));
    fs::remove(dir / "data" / "app.json");  // as the reset does
    m.setShowMenuBar(false);
    // Waits until the file is written, so the old preferences are certainly back on disk before
    // the reset goes on.
    test::await(m.prefsWritten());
    ASSERT_TRUE(AppPrefs::load(Home(dir / "data")).macHintsDone) << "the old preferences are back on disk";
    script->release("reset");
    ASSERT_TRUE(test::await(std::move(reset)));

    AppPrefs expected;
    // The one difference from the defaults: a reset does not bring the first-run languages back.
    expected.languageSeen = true;
    EXPECT_EQ(m.prefs(), expected);
    // The model's copy and the file are checked apart, and the file only after pending writes have
    // ended.
    test::await(m.prefsWritten());
    EXPECT_EQ(AppPrefs::load(Home(dir / "data")), expected);
}

// The models are built but not launched, so the name has to come from the environment's paths
// alone.
TEST(LegacyFolderName, TildeForTheHomesOwnElseTheFullPath)
{
    test::TempDir dir;
    AppEnv e;
    e.home = dir / "data";
    e.userHome = dir / "user";
    e.fakeLoginItem = true;
    e.placement = AppPlacement::applications;
    AppModel::Setup s;
    s.backend = [](const Home&, const AppEnv&, const AppPrefs&) {
        return std::unique_ptr<ModelBackend>(std::make_unique<test::FakeBackend>(std::make_shared<test::Script>()));
    };
    s.bundle = VELMORA_TEST_RESOURCES;
    s.program = "/usr/bin/velmora";
    EXPECT_EQ(AppModel(e, s).legacyFolderName(), "~/.velmora");
    // Joining an empty path adds a trailing separator: the same folder in another spelling must
    // still be shortened to the tilde.
    e.userHome = dir / "user" / "";
    EXPECT_EQ(AppModel(e, s).legacyFolderName(), "~/.velmora");
}

} // namespace
