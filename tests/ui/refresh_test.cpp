/*
 * Drives an AppModel over a scripted host and checks what a refresh publishes, which of two
 * overlapping refreshes wins, and how launch and shutdown frame the refresh loop. A test edits
 * `script`, then awaits a model task; the edit shows in the model only after such a task has read
 * it. The tasks run on the main thread, so awaiting one spins the event loop and lets other
 * pending tasks advance too. The script's call log and the fixture's counters show which reads
 * took place, and in what order.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/test_files.hpp"
#include "support/scoped_env.hpp"
#include "ui/dev_seed.hpp"
#include "ui/held_workers.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::bot;
using test::token;
namespace fs = std::filesystem;

namespace {

// The launch tests use this fixture too, through the alias `Launch`, which gives them a suite name
// of their own.
struct Refresh : test::ModelFixture {
    // A key, a bot and an active ask token: set up, the home page opens.
    void setUpDone()
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->bots = {bot("kitchen", "11")};
        script->tokens = {token("aaaaaaaaaaa1", "kitchen", TokenState::active)};
    }
};

TEST_F(Refresh, BuildsTheSnapshotFromTheStores)
{
    auto& m = make();
    // A Siri language the program does not know is published as en-US, not passed on as stored.
    script->settings.siriLang = "zz-ZZ";
    script->settings.phoneLang = "fr";
    script->settings.port = 9000;
    script->settings.usageCounts = false;
    script->credential = Credential{"sk-test", CredentialSource::bdkLogin};
    script->access = AcceptedState::ok;
    script->login = LoginStatus::usable;
    script->bots = {bot("a", "1"), bot("b", "2")};
    // Only "b" gets a cursor, so "a" comes out unsynced and "b" synced.
    script->cursors["b"] = Cursor{"5", "5", 1, "2"};
    auto t = token("aaaaaaaaaaa1", "a");
    // A stored token may lack a kind; the snapshot fills in `ask`, so its readers need not handle
    // the gap.
    t.kind = std::nullopt;
    script->tokens = {t};
    // The test puts no Shortcut in this folder, so the pending token is published with `hasFile`
    // false and the refresh still completes.
    script->artifacts = dir / "data" / "Shortcuts";
    auto prefs = m.prefs();
    prefs.builtFor["aaaaaaaaaaa1"] = "old-pc.local:8787";
    prefs.siriLangBefore = "de-DE";
    m.setPrefs(prefs);

    test::await(m.refresh());
    const auto& s = m.snapshot();
    EXPECT_EQ(s.siriLang, "en-US");
    EXPECT_EQ(s.phoneLang, Lang::fr);
    ASSERT_TRUE(s.credential);
    EXPECT_EQ(s.credential->source, CredentialSource::bdkLogin);
    EXPECT_EQ(s.credential->access, AcceptedState::ok);
    EXPECT_EQ(s.login, LoginStatus::usable);
    ASSERT_EQ(s.bots.size(), 2u);
    EXPECT_FALSE(s.bots[0].synced);
    EXPECT_TRUE(s.bots[1].synced);
    ASSERT_EQ(s.tokens.size(), 1u);
    EXPECT_EQ(s.tokens[0].kind, TokenKind::ask);
    EXPECT_EQ(s.tokens[0].builtFor, "old-pc.local:8787");
    EXPECT_FALSE(s.tokens[0].hasFile);
    EXPECT_EQ(s.siriLangBefore, "de-DE");
    // Two facts come from one optional setting: a stored false means asked and declined, while an
    // unset value would mean not asked yet.
    EXPECT_FALSE(s.usageCounts);
    EXPECT_TRUE(s.usageAsked);
    // Stopped gateway, no port option: the setting's port.
    EXPECT_EQ(s.gatewayURL, "http://kitchen-pc.local:9000");
    EXPECT_EQ(m.hostName(), "kitchen-pc");
    ASSERT_TRUE(m.status());
    EXPECT_FALSE(m.status()->running);
    EXPECT_EQ(m.refreshes(), 1);
    // The calls in their order.
    const std::vector<std::string> order{"refreshConfig", "refreshState", "refreshTokens", "settings",
                                         "resolveCredential", "observeCredential", "credentialState",
                                         "loginStatus", "bots", "cursor", "cursor", "tokens", "artifactDir",
                                         "status"};
    // The whole list is compared, so an extra read fails as surely as a missing one. There is one
    // `cursor` call per bot, two here, and no `recentActivity` because the gateway is stopped. The
    // status comes last, after the stores, which is where the overlap test holds a refresh.
    EXPECT_EQ(script->calls, order);
}

TEST_F(Refresh, TheGatewayAddressTakesTheRunningPortThenTheOptionThenTheSetting)
{
    auto e = env();
    e.port = 18787;
    auto& m = make(e);
    script->settings.port = 9000;
    test::await(m.refresh());
    EXPECT_EQ(m.snapshot().gatewayURL, "http://kitchen-pc.local:18787");
    // The port the gateway reports while running beats both configured ones: 40000 is published,
    // not the option's 18787 or the setting's 9000.
    script->status.running = true;
    script->status.port = 40000;
    test::await(m.refresh());
    EXPECT_EQ(m.snapshot().gatewayURL, "http://kitchen-pc.local:40000");
}

TEST_F(Refresh, FailuresOfTheStoresAndTheKeyFileAreQuiet)
{
    auto& m = make();
    script->configFails = true;
    // An unreadable key file gives an empty credential and does not end the refresh: the bot is
    // still published. Since the loop refreshes again and again, a toast here would keep coming
    // back.
    script->keyUnreadable = true;
    script->bots = {bot("a", "1")};
    test::await(m.refresh());
    EXPECT_FALSE(m.snapshot().credential);
    EXPECT_EQ(m.snapshot().bots.size(), 1u);
    EXPECT_TRUE(m.toasts().empty());
}

// The three cases must stay apart: a stopped gateway empties the list without being asked, a good
// read replaces it, and a failed read leaves the last good list on show.
TEST_F(Refresh, ActivityIsReadOnlyWhileTheGatewayRunsAndAFailedReadKeepsTheList)
{
    auto& m = make();
    ActivityRecord r;
    r.id = 1;
    r.outcome = "answered";
    script->activity = {r};
    test::await(m.refresh());
    EXPECT_TRUE(m.activity().empty());
    EXPECT_EQ(script->count("recentActivity"), 0u);

    script->status.running = true;
    test::await(m.refresh());
    EXPECT_EQ(m.activity().size(), 1u);
    script->activityFails = true;
    test::await(m.refresh());
    EXPECT_EQ(m.activity().size(), 1u);
    script->status.running = false;
    test::await(m.refresh());
    EXPECT_TRUE(m.activity().empty());
}

TEST_F(Refresh, OnlyTheNewestOfTwoOverlappingRefreshesPublishes)
{
    auto& m = make();
    // Loaded, and on a setup step that needs a bot: a refresh that publishes a snapshot without
    // one would move the page, so the page spies below can catch a stale result.
    m.setLoaded(true);
    m.setPage(Page::install);
    script->status.running = true;
    script->hold.insert("status");
    auto older = m.refresh();
    // The older refresh must have reached its held status call before the stores change; otherwise
    // it could read the new data and the two would not overlap in the way tested.
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("status"); }));

    // Meanwhile the stores change and a second refresh runs to its end.
    setUpDone();
    // The spies are attached while the older refresh is held, so they count only what is published
    // from here on.
    QSignalSpy snapshot(&m, &AppModel::snapshotChanged);
    QSignalSpy status(&m, &AppModel::statusChanged);
    QSignalSpy activity(&m, &AppModel::activityChanged);
    QSignalSpy page(&m, &AppModel::pageChanged);
    QSignalSpy visit(&m, &AppModel::visitChanged);
    test::await(m.refresh());
    // The count is already 2 while the older refresh is still held, so it counts refreshes begun,
    // not those published.
    EXPECT_EQ(m.refreshes(), 2);
    EXPECT_EQ(snapshot.count(), 1);
    EXPECT_EQ(m.snapshot().bots.size(), 1u);
    EXPECT_EQ(m.page(), Page::install) << "set up: the install step is open";

    // The older one now reads a picture without the bot (and would move the page): it publishes nothing.
    script->bots.clear();
    // Were the older refresh to publish, the model's status would turn to stopped; the check for
    // `running` below rules that out.
    script->status.running = false;
    script->release("status");
    test::await(std::move(older));
    EXPECT_EQ(snapshot.count(), 1);
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(m.snapshot().bots.size(), 1u);
    EXPECT_TRUE(m.status()->running);
    EXPECT_EQ(page.count(), 0);
    EXPECT_EQ(visit.count(), 0);
    // The activity list is empty before and after, so the newer refresh may or may not signal it;
    // a second signal would have to come from the older one.
    EXPECT_LE(activity.count(), 1);
}

// Until the model is loaded a refresh leaves the page alone, even when its step has closed. After
// that it falls back to a step still open: with the key present and no bot left, that is the bot
// page.
TEST_F(Refresh, TheWindowLeavesASetupStepThatClosedOnlyOnceLoaded)
{
    auto& m = make();
    setUpDone();
    m.setPage(Page::install);
    script->bots.clear();  // the last bot removed: later steps close
    test::await(m.refresh());
    EXPECT_EQ(m.page(), Page::install) << "not loaded yet";

    m.setLoaded(true);
    test::await(m.refresh());
    EXPECT_EQ(m.page(), Page::bot);
    EXPECT_EQ(m.visit(), 1);

    // These pages are not setup steps, so a refresh does not move away from them although there is
    // still no bot.
    for (const auto page : {Page::home, Page::settings, Page::shortcuts, Page::help}) {
        m.setPage(page);
        test::await(m.refresh());
        EXPECT_EQ(m.page(), page);
    }
    // `setPage` does not raise the visit count; the 1 is from the refresh's own move to the bot
    // page.
    EXPECT_EQ(m.visit(), 1);
}

// A refresh drops builds whose token is retired or gone. Here the shown build is for token 1 and
// the batch holds 2 and 3. With 1 and 2 retired, the batch shrinks to 3 and the shown build passes
// to it; with 3 removed as well, both are empty.
TEST_F(Refresh, TheShownBuildAndTheBatchFollowTheirTokens)
{
    auto& m = make();
    setUpDone();
    script->tokens.push_back(token("aaaaaaaaaaa2", "kitchen"));
    script->tokens.push_back(token("aaaaaaaaaaa3", "kitchen"));
    const auto made = [](std::string id) {
        ShortcutBuild b;
        b.tokenId = std::move(id);
        b.name = "Ask Kitchen";
        return b;
    };
    m.setBuild(made("aaaaaaaaaaa1"));
    m.setBatch({made("aaaaaaaaaaa2"), made("aaaaaaaaaaa3")});
    test::await(m.refresh());
    // Token 1 is active, not pending, and its build stays on show: being installed does not close
    // it.
    EXPECT_EQ(m.build()->tokenId, "aaaaaaaaaaa1");

    script->tokens[0].state = TokenState::retired;  // revoked
    script->tokens[1].state = TokenState::retired;
    test::await(m.refresh());
    ASSERT_TRUE(m.build());
    EXPECT_EQ(m.build()->tokenId, "aaaaaaaaaaa3");
    ASSERT_EQ(m.batch().size(), 1u);

    script->tokens.pop_back();
    test::await(m.refresh());
    EXPECT_FALSE(m.build());
    EXPECT_TRUE(m.batch().empty());
}

TEST_F(Refresh, APendingUnusedTokenHasAFileWhenOneIsBuiltForIt)
{
    auto& m = make();
    script->artifacts = dir / "data" / "Shortcuts";
    auto used = token("aaaaaaaaaaa2", "a");
    // Still pending, but with a recorded use; that alone makes `hasFile` false although a file is
    // written for it below.
    used.usedAt = 5;
    script->tokens = {token("aaaaaaaaaaa1", "a"), used, token("aaaaaaaaaaa3", "a", TokenState::active),
                      token("aaaaaaaaaaa4", "a")};
    fs::create_directories(dir / "data" / "Shortcuts" / "aaaaaaaaaaa1");
    // An unsigned Shortcut counts as a file too.
    test::spit(dir / "data" / "Shortcuts" / "aaaaaaaaaaa1" / "Ask A.unsigned.shortcut", "<?xml");
    fs::create_directories(dir / "data" / "Shortcuts" / "aaaaaaaaaaa2");
    test::spit(dir / "data" / "Shortcuts" / "aaaaaaaaaaa2" / "Ask A.shortcut", "AEA1");
    // A file made in this run is looked up where it was made.
    test::spit(dir / "elsewhere.shortcut", "AEA1");
    m.setBuilds({{"aaaaaaaaaaa4", BuiltFile{dir / "elsewhere.shortcut", "Ask A", "http://x.local:8787", true}}});

    test::await(m.refresh());
    const auto& t = m.snapshot().tokens;
    ASSERT_EQ(t.size(), 4u);
    EXPECT_TRUE(t[0].hasFile);
    EXPECT_FALSE(t[1].hasFile) << "a used token";
    EXPECT_FALSE(t[2].hasFile) << "an active token";
    EXPECT_TRUE(t[3].hasFile);

    // The remembered build is not enough: its path is checked on each refresh, so a deleted file
    // turns `hasFile` off.
    fs::remove(dir / "elsewhere.shortcut");
    test::await(m.refresh());
    EXPECT_FALSE(m.snapshot().tokens[3].hasFile);

    // `diskFile` looks only for the file and ignores the token's state, so it finds the used
    // token's Shortcut that the snapshot reports as absent. The name comes back without its
    // extension.
    const auto found = test::await(m.diskFile("aaaaaaaaaaa2"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isSigned);
    EXPECT_EQ(found->name, "Ask A");
    EXPECT_FALSE(test::await(m.diskFile("aaaaaaaaaaa9")));
    // With no artifact folder there is nowhere to look, and the answer is empty, not an error.
    script->artifacts.reset();
    EXPECT_FALSE(test::await(m.diskFile("aaaaaaaaaaa2")));
}

// The autostart entry is read on every refresh, on a worker: with every worker held, the refresh
// waits and the switch stays as it was.
TEST_F(Refresh, TheAutostartEntryIsReadOnAWorker)
{
    test::ScopedEnv xdg;
    // Points the autostart lookup into the test's folder, so an entry of the user running the
    // tests cannot decide the result.
    xdg.set("XDG_CONFIG_HOME", (dir / "config").string());
    auto e = env();
    e.fakeLoginItem = false;
    auto& m = make(e);
    test::await(m.refresh());  // reads the host name, not due again for 30 s
    EXPECT_EQ(m.loginItem(), LoginItemState::off);

    fs::create_directories(dir / "config" / "autostart");
    test::spit(dir / "config" / "autostart" / "velmora.desktop", "[Desktop Entry]\nType=Application\nName=Velmora\n");
    test::HeldWorkers workers;
    auto refreshing = m.refresh();
    // Long enough for a read on the main thread to finish and show itself; with the workers held,
    // a correct refresh cannot end in this time.
    test::spinFor(200);
    EXPECT_FALSE(refreshing.done()) << "the entry was read on the main thread";
    EXPECT_EQ(m.loginItem(), LoginItemState::off);
    workers.release();
    test::await(std::move(refreshing));
    EXPECT_EQ(m.loginItem(), LoginItemState::on);
}

TEST_F(Refresh, TheHostNameIsReadAtMostEveryThirtySeconds)
{
    auto& m = make();
    test::await(m.refresh());
    test::await(m.refresh());
    EXPECT_EQ(*hostNameCalls, 1);
    // Backdates the last read past the 30 s limit instead of waiting for it.
    m.setHostNameAt(std::chrono::system_clock::now() - 31s);
    test::await(m.refresh());
    EXPECT_EQ(*hostNameCalls, 2);
}

TEST_F(Refresh, TheLibraryIsListedOnlyForTheMacInstallPageAndAtMostEveryTwoSeconds)
{
    auto& m = make();
    // None of the mac target, the install page or a build has been set up yet, so the library is
    // not listed at all.
    test::await(m.readLibrary());
    EXPECT_EQ(*libraryCalls, 0);

    auto prefs = m.prefs();
    prefs.installTarget = InstallTarget::mac;
    m.setPrefs(prefs);
    m.setPage(Page::install);
    m.setBuild(ShortcutBuild{});
    test::await(m.readLibrary());
    // Follows the first read at once, well within two seconds, so it keeps the list already held
    // and the count stays at 1.
    test::await(m.readLibrary());
    EXPECT_EQ(*libraryCalls, 1);
    ASSERT_TRUE(m.library());
    EXPECT_EQ(m.library()->front(), "Ask Kitchen");

    // The earliest possible time makes the next read due without a wait.
    m.setLibraryAt(AppModel::TimePoint::min());
    test::await(m.readLibrary());
    EXPECT_EQ(*libraryCalls, 2);
}

TEST_F(Refresh, PhoneStringsAreTheInterfaceStringsOrACachedTable)
{
    auto& m = make();
    // With no phone language set, both calls give the same object, hence the comparison of
    // addresses.
    EXPECT_EQ(&m.phoneTr(), &m.tr());
    script->settings.phoneLang = "de";
    test::await(m.refresh());
    const Tr& de = m.phoneTr();
    EXPECT_EQ(de.lang, Lang::de);
    // The same address again: the German table is kept between calls, not built anew for each.
    EXPECT_EQ(&m.phoneTr(), &de);
}

// ---- launch and shutdown

using Launch = Refresh;

TEST_F(Launch, StartsTheGatewayRefreshesChoosesTheStartPageAndStartsTheLoop)
{
    auto& m = make();
    setUpDone();
    test::await(m.launch());
    EXPECT_FALSE(m.startFailed());
    ASSERT_TRUE(m.status());
    EXPECT_TRUE(m.status()->running);
    EXPECT_EQ(script->keepAwake, true);
    EXPECT_EQ(m.page(), Page::home);
    EXPECT_TRUE(m.loaded());
    EXPECT_TRUE(m.poll());
    EXPECT_TRUE(m.usageTicker());
    EXPECT_TRUE(m.launchCheck());
    EXPECT_EQ(script->ticks.size(), 1u) << "the first tick runs at once";
    // The launch's refresh, then the key check's (the key was unchecked).
    EXPECT_EQ(m.refreshes(), 2);
    // One key check came out of the launch, and its verdict reached the host once.
    EXPECT_EQ(script->verdicts, (std::vector<test::Script::Verdict>{{1, true, true}}));
    // The gateway starts before any store is read, so the launch's own refresh already sees it
    // running with its port.
    EXPECT_EQ(script->calls.front(), "start");
    EXPECT_TRUE(m.prefs().languageSeen);

    // The loop's first refresh comes 1.5 s later.
    EXPECT_TRUE(test::spinUntil([&] { return m.refreshes() == 3; }, 5000));
}

// A failed start does not throw out of `launch`: the flag is set, the refresh and the loop still
// run, and with no key the start page is the account step.
TEST_F(Launch, AFailedStartIsRecordedAndTheLaunchGoesOn)
{
    auto& m = make();
    script->startFails = true;
    test::await(m.launch());
    EXPECT_TRUE(m.startFailed());
    ASSERT_TRUE(m.status());
    EXPECT_FALSE(m.status()->running);
    EXPECT_TRUE(m.loaded());
    EXPECT_EQ(m.page(), Page::account);
    EXPECT_TRUE(m.poll());
}

TEST_F(Launch, ThePageOption)
{
    // An unknown page name falls back to the page the setup state calls for, the account step
    // here. "shortcut-entry" opens the shortcut page with a draft already begun.
    const std::vector<std::pair<std::string, Page>> cases{
        {"settings", Page::settings}, {"help", Page::help}, {"no-such-page", Page::account}, {"shortcut-entry", Page::shortcut}};
    for (const auto& [option, page] : cases) {
        auto e = env();
        e.page = option;
        auto& m = make(e);
        test::await(m.launch());
        EXPECT_EQ(m.page(), page) << option;
        EXPECT_EQ(m.draft().has_value(), option == "shortcut-entry");
        if (m.draft())
            EXPECT_EQ(*m.draft(), (ShortcutDraft{std::nullopt, std::nullopt, true, std::nullopt, false}));
        // Each round makes a new model on the same script, so the previous loop is stopped before
        // it can mix its calls into the next round.
        test::await(m.shutdown());
    }
}

TEST_F(Launch, TheStoredInterfaceLanguageUnlessTheOptionGivesOne)
{
    script->settings.uiLang = "ja";
    auto& m = make();
    test::await(m.launch());
    EXPECT_EQ(m.tr().lang, Lang::ja);
    test::await(m.shutdown());

    auto e = env();
    e.uiLang = Lang::it;
    auto& n = make(e);
    // Leaves only the second launch's calls in the count below.
    script->calls.clear();
    test::await(n.launch());
    EXPECT_EQ(n.tr().lang, Lang::it);
    // A third call would mean that the stored language was read although the option had already
    // decided it.
    EXPECT_EQ(script->count("refreshConfig"), 2u) << "only the refresh's and the usage tick's";
    test::await(n.shutdown());

    script->settings.uiLang = "xx";
    EXPECT_EQ(test::await(make().uiLangSetting()), std::nullopt);
    script->configFails = true;
    // Unlike a refresh, this read passes the store's failure on to its caller.
    EXPECT_THROW(test::await(model->uiLangSetting()), StoreError);
}

TEST_F(Launch, TheInstallTargetOptionChangesThePreferenceInMemoryOnly)
{
    AppPrefs stored;
    stored.languageSeen = true;  // no first-run write
    fs::create_directories(dir / "data");
    stored.save(Home(dir / "data"));
    // Comparing the whole file also catches a rewrite that changes any other preference.
    const auto before = test::slurp(dir / "data" / "app.json");
    auto e = env();
    e.installTarget = InstallTarget::mac;
    auto& m = make(e);
    test::await(m.launch());
    EXPECT_EQ(m.prefs().installTarget, InstallTarget::mac);
    // Waits for pending writes first; a late one would otherwise land after the comparison and go
    // unnoticed.
    test::await(m.prefsWritten());
    EXPECT_EQ(test::slurp(dir / "data" / "app.json"), before);
}

TEST_F(Launch, TheEarlierVersionsFolderIsOfferedUntilItWasImported)
{
    auto& m = make();
    test::await(m.lookForLegacy());
    EXPECT_FALSE(m.legacy());
    DevSeed::writeLegacyFolder(dir / "user");
    test::await(m.lookForLegacy());
    ASSERT_TRUE(m.legacy());
    EXPECT_FALSE(m.legacy()->tokens.empty());
    // The marker's presence is what counts: the next look withdraws the offer made before, though
    // the old files are still there.
    test::spit(dir / "user" / ".velmora" / "MOVED", "");
    test::await(m.lookForLegacy());
    EXPECT_FALSE(m.legacy());
}

TEST_F(Launch, ARefusedEarlierFolderIsLoggedWithItsReasonAMissingOneIsNot)
{
    auto& m = make();
    test::await(m.lookForLegacy());
    EXPECT_TRUE(script->logged.empty());

    DevSeed::writeLegacyFolder(dir / "user");
    // Mode 0703 keeps the owner's full access and adds write and search for others; the write bit
    // is what the logged reason names.
    const auto folder = dir / "user" / ".velmora";
    ::chmod(folder.c_str(), 0703);
    test::await(m.lookForLegacy());
    EXPECT_FALSE(m.legacy());
    ASSERT_EQ(script->logged.size(), 1u);
    EXPECT_EQ(script->logged[0],
              (LogEvent{{"event", "setup"},
                        {"action", "import-refused"},
                        {"reason", folder.string() + " is writable by other users; refusing to import from it"}}));
}

TEST_F(Launch, ShutdownStopsTheLoopLetsAnImportFinishThenStopsTheGateway)
{
    auto& m = make();
    test::await(m.launch());
    m.setImporting(true);
    auto stopping = m.shutdown();
    // Gives the shutdown time to go wrong: while the import flag is set it must neither stop the
    // gateway nor end.
    test::spinFor(100);
    EXPECT_EQ(script->count("stop"), 0u);
    EXPECT_FALSE(stopping.done());
    m.setImporting(false);
    test::await(std::move(stopping));
    EXPECT_EQ(script->count("stop"), 1u);
    EXPECT_TRUE(m.poll()) << "the handle stays";
}

TEST_F(Launch, ACancelDuringTheLoopsSleepAllowsOneMoreRefreshAndNoneAfter)
{
    auto& m = make();
    test::await(m.launch());
    // Read right after the launch, while the loop is in its first sleep of 1.5 s.
    const auto before = m.refreshes();
    test::await(m.shutdown());
    EXPECT_TRUE(test::spinUntil([&] { return m.poll().done(); }, 5000));
    // The cancel does not cut the step short: the loop wakes, refreshes once more and then ends.
    EXPECT_EQ(m.refreshes(), before + 1);
    // Longer than the loop's 1.5 s pause, so a loop still alive would have refreshed again by now.
    test::spinFor(1700);
    EXPECT_EQ(m.refreshes(), before + 1);
}

} // namespace
