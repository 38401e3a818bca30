/*
 * Checks the state that AppModel shows its observers, from construction through assignments and
 * actions to the notices it puts up. A test arranges the environment or the scripted host first
 * and builds the model with make() after that, because the model works over whatever `script`
 * holds by then. Coroutine actions are driven to their end with test::await, and the result is
 * read from the model's properties, the script's records or the counts of a QSignalSpy. The last
 * tests depend on real time, since a notice removes itself by a timer.
 */
#include "ui/model/app_model.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/housekeeping/web_transport.hpp"
#include "core/store/file_util.hpp"
#include "support/test_files.hpp"
#include "ui/app_error.hpp"
#include "ui/model/host_backend.hpp"
#include "ui/dev_seed.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::bot;
using test::token;
namespace fs = std::filesystem;

namespace {

using ModelState = test::ModelFixture;

// The script's list of calls stays empty, so building a model may not reach the host; its visible
// effect here is the two folders on disk.
TEST_F(ModelState, ANewModelShowsTheAccountPageAndTheEmptySnapshot)
{
    auto& m = make();
    EXPECT_EQ(m.page(), Page::account);
    EXPECT_FALSE(m.loaded());
    EXPECT_FALSE(m.status());
    EXPECT_TRUE(m.toasts().empty());
    EXPECT_FALSE(m.canUndoRemoveKey());
    EXPECT_EQ(m.snapshot().siriLang, "en-US");
    EXPECT_EQ(m.snapshot().phoneLang, Lang::en);
    EXPECT_FALSE(m.snapshot().credential);
    EXPECT_TRUE(m.snapshot().bots.empty());
    EXPECT_EQ(m.snapshot().gatewayURL, "http://computer.local:8787");
    EXPECT_TRUE(m.snapshot().updateCheck);
    EXPECT_EQ(m.refreshes(), 0);
    EXPECT_EQ(AppModel::appVersion(), "0.1.0");
    EXPECT_TRUE(script->calls.empty()) << "construction starts nothing";
    EXPECT_TRUE(fs::is_directory(dir / "data" / "Logs"));
    EXPECT_TRUE(fs::is_directory(dir / "data" / "Shortcuts"));
}

TEST_F(ModelState, ConstructionIsRefusedInsideAGitWorkTree)
{
    // An empty `.git` directory is enough to make `repo` a work tree. The home below it does not
    // exist yet, so the parents of the path have to be looked at, not just the folder itself.
    fs::create_directories(dir / "repo" / ".git");
    auto e = env();
    e.home = dir / "repo" / "data";
    // setup() is handed a pointer to this flag. It must still be false at the end, which shows
    // that the refusal comes before the backend is built.
    bool backendMade = false;
    const auto message = test::messageOf([&] { AppModel m(e, setup(&backendMade)); });
    EXPECT_EQ(message, "The Velmora folder (" + (dir / "repo" / "data").string() + ") is inside a git work tree (" +
                           (dir / "repo").string() +
                           "). Velmora stores secrets there; choose a folder outside any repository.");
    // messageOf keeps the text and drops the type, so a second construction is needed to check
    // which exception is thrown.
    EXPECT_THROW(AppModel(e, setup()), FileUtil::FileError);
    EXPECT_FALSE(backendMade);
    // A refused start leaves nothing behind: the check runs before the folder is created.
    EXPECT_FALSE(fs::exists(dir / "repo" / "data"));
}

TEST_F(ModelState, LaunchOptionsReplaceTheStoredAppearanceInMemoryOnly)
{
    // The stored pair, light and glow, differs from the pair given as options below, dark and
    // white, so neither can be mistaken for the other.
    AppPrefs stored;
    stored.appearance = Appearance::light;
    stored.icon = IconChoice::glow;
    fs::create_directories(dir / "data");
    stored.save(Home(dir / "data"));
    // The raw bytes are kept, so even a rewrite with equal values but another layout would be
    // noticed.
    const auto before = test::slurp(dir / "data" / "app.json");

    auto e = env();
    e.appearance = Appearance::dark;
    e.appIcon = IconChoice::white;
    auto& m = make(e);
    EXPECT_EQ(m.prefs().appearance, Appearance::dark);
    EXPECT_EQ(m.prefs().icon, IconChoice::white);
    // Waits for pending preference writes before the file is read again; a write still under way
    // could otherwise land after the comparison and go unseen.
    test::await(m.prefsWritten());
    EXPECT_EQ(test::slurp(dir / "data" / "app.json"), before);
}

TEST_F(ModelState, TheInterfaceLanguageComesFromTheOptionElseTheSystem)
{
    auto e = env();
    e.uiLang = Lang::de;
    EXPECT_EQ(make(e).tr().lang, Lang::de);
    EXPECT_FALSE(make(e).tr().table.empty());

    auto s = setup();
    // The list is walked in order: sv-SE leads to no language here and is passed over, then fr-CA
    // gives Lang::fr, its region ignored.
    s.preferredLanguages = std::vector<std::string>{"sv-SE", "fr-CA"};
    EXPECT_EQ(AppModel(env(), s).tr().lang, Lang::fr);

    // A bundle without strings: every text shows its key.
    s.bundle = dir / "empty-bundle";
    AppModel bare(env(), s);
    EXPECT_EQ(bare.tr()["failed"], "failed");
    // With the fallback table empty as well, a lookup has nothing left to return but the key.
    EXPECT_TRUE(bare.tr().fallback.empty());
}

TEST(UsageNet, OnlyANormalRunOnTheDefaultFolderReachesTheWebService)
{
    AppEnv normal;
    EXPECT_EQ(HostBackend::usageNet(normal), HostBackend::UsageNet::ephemeral);
    AppEnv custom;
    custom.home = "/tmp/somewhere";
    EXPECT_EQ(HostBackend::usageNet(custom), HostBackend::UsageNet::offline);
    AppEnv dev;
    dev.dev = true;
    EXPECT_EQ(HostBackend::usageNet(dev), HostBackend::UsageNet::offline);
    // `dev.dev` is still true, so this also fixes the precedence: a transport handed in wins over
    // the flag that gave `offline` just above.
    dev.usageTransport = std::make_shared<OfflineTransport>();
    EXPECT_EQ(HostBackend::usageNet(dev), HostBackend::UsageNet::injected);
}

TEST_F(ModelState, AnAssignmentTellsOnlyOfAChangeSaveForTrBuildsAndTheWindowAction)
{
    auto& m = make();
    QSignalSpy page(&m, &AppModel::pageChanged);
    QSignalSpy tr(&m, &AppModel::trChanged);
    QSignalSpy toasts(&m, &AppModel::toastsChanged);
    QSignalSpy builds(&m, &AppModel::buildsChanged);
    QSignalSpy window(&m, &AppModel::openMainWindowChanged);
    QSignalSpy snapshot(&m, &AppModel::snapshotChanged);
    QSignalSpy removed(&m, &AppModel::removedKeyChanged);
    QSignalSpy canUndo(&m, &AppModel::canUndoRemoveKeyChanged);

    // A new model is already on the account page, so this assigns the present value and must stay
    // silent.
    m.setPage(Page::account);
    EXPECT_EQ(page.count(), 0);
    m.setPage(Page::help);
    EXPECT_EQ(page.count(), 1);

    // Unlike the page above, the same strings assigned again do signal: this setter does not
    // compare.
    m.setTr(m.tr());
    EXPECT_EQ(tr.count(), 1);

    m.setSnapshot(m.snapshot());
    EXPECT_EQ(snapshot.count(), 0);

    m.toast("Saved", Toast::Kind::success);
    const auto afterToast = toasts.count();
    EXPECT_GT(afterToast, 0);
    // A copy is passed, so the setter has to compare contents; the same list at another address
    // must not count as a change.
    m.setToasts(AppModel::ToastList(m.toasts()));
    EXPECT_EQ(toasts.count(), afterToast) << "an equal list, element by element";

    m.setBuilds(m.builds());
    m.setBuilds(m.builds());
    EXPECT_EQ(builds.count(), 2);
    m.setOpenMainWindow({});
    EXPECT_EQ(window.count(), 1);

    m.setRemovedKey("sk-old");
    EXPECT_TRUE(m.canUndoRemoveKey());
    // Traced through the four assignments: none to sk-old, to sk-older, the same again, back to
    // none. That is three changes of the key. canUndoRemoveKey follows whether a key is there at
    // all, so it changes just twice, at the first and the last.
    m.setRemovedKey("sk-older");
    m.setRemovedKey("sk-older");
    m.setRemovedKey(std::nullopt);
    EXPECT_FALSE(m.canUndoRemoveKey());
    EXPECT_EQ(removed.count(), 3);
    EXPECT_EQ(canUndo.count(), 2);
}

// What an action leaves behind, over the scripted host: each row arranges the host, acts on a
// fresh model and looks at the state the action promises.
TEST_F(ModelState, ActionsLeaveTheStateTheyPromise)
{
    // Serves as a row's whole arrange step or as the first part of one.
    const auto withKey = [](test::Script& s) { s.credential = Credential{"sk-test", CredentialSource::saved}; };
    // `arrange` may be empty, and the loop then skips it. `act` and `check` are called without a
    // test, so a row must fill both; an empty std::function would throw.
    struct Case {
        const char* name;
        std::function<void(test::Script&)> arrange;
        std::function<void(AppModel&, test::Script&)> act;
        std::function<void(const AppModel&, const test::Script&)> check;
    };
    const Case cases[] = {
        {"a refresh reads the login item again", {},
         [](AppModel& m, test::Script&) {
             m.loginItems().set(true); // switched on outside the app
             test::await(m.refresh());
         },
         [](const AppModel& m, const test::Script&) { EXPECT_EQ(m.loginItem(), LoginItemState::on); }},
        {"an import forgets the Shortcuts chosen to keep", {},
         [](AppModel& m, test::Script&) {
             test::await(m.lookForLegacy());
             // A failed ASSERT leaves this lambda and not the test, so `check` still runs
             // afterwards and may report a second failure.
             ASSERT_TRUE(m.canImport());
             m.setImportKeep({"111111111111"});
             EXPECT_TRUE(test::await(m.importLegacy()));
         },
         [](const AppModel& m, const test::Script&) { EXPECT_TRUE(m.importKeep().empty()); }},
        {"a reset speaks the system's language again", {},
         [](AppModel& m, test::Script& s) {
             // Sets the interface language and leaves the other choices alone. The assertion that
             // German took hold keeps the final check from passing on a language that never
             // changed.
             test::await(m.setLanguages(std::nullopt, std::nullopt, Lang::de, std::nullopt, false));
             ASSERT_EQ(m.tr().lang, Lang::de);
             s.settings = Settings(); // the reset removes the configuration
             EXPECT_TRUE(test::await(m.resetEverything(false)));
         },
         [](const AppModel& m, const test::Script&) { EXPECT_EQ(m.tr().lang, Lang::en); }},
        {"a bot named but new to the service proves the key",
         [&](test::Script& s) {
             withKey(s);
             s.resolved = FoundSession{"555", true};
         },
         [](AppModel& m, test::Script&) { EXPECT_FALSE(test::await(m.addByName("Kitchen", "Kitchen", true))); },
         [](const AppModel&, const test::Script& s) {
             // One verdict is expected although the add returned false: the service answered the
             // question about the name, and that answer also settles whether it takes the key.
             EXPECT_EQ(s.verdicts, (std::vector<test::Script::Verdict>{{1, true, false}}));
         }},
        {"a created bot echoes strictly", withKey,
         [](AppModel& m, test::Script&) { EXPECT_TRUE(test::await(m.createBot("Garage"))); },
         [](const AppModel&, const test::Script& s) {
             // Stops here on an empty list, since bots[0] would then be undefined behaviour.
             ASSERT_EQ(s.bots.size(), 1u);
             EXPECT_TRUE(s.bots[0].strictEcho);
         }},
        {"a made Shortcut ends the batch",
         [&](test::Script& s) {
             withKey(s);
             s.bots = {bot("kitchen", "11")};
             s.tokens = {token("aaaaaaaaaaa1", "kitchen")};
         },
         [](AppModel& m, test::Script&) {
             // Brings the scripted bot and token into the model first. The batch is then set by
             // hand with one waiting build, so an empty batch at the end can come only from
             // makeShortcut.
             test::await(m.refresh());
             ShortcutBuild waiting;
             waiting.tokenId = "aaaaaaaaaaa1";
             m.setBatch({waiting});
             ShortcutInput input;
             input.bot = "kitchen";
             EXPECT_TRUE(test::await(m.makeShortcut(std::move(input), false)));
         },
         [](const AppModel& m, const test::Script&) { EXPECT_TRUE(m.batch().empty()); }},
        {"a failed clear empties the list the store cannot give back",
         [](test::Script& s) {
             s.status.running = true;
             ActivityRecord r;
             r.id = "r1";
             r.outcome = "answered";
             s.activity = {r};
         },
         [](AppModel& m, test::Script& s) {
             // Loads the record while the host still works; the assertion proves there is
             // something to lose. The two failures are switched on after it, so that both the
             // clear and the reading back fail and the model cannot learn what the store still
             // holds.
             test::await(m.refresh());
             ASSERT_EQ(m.activity().size(), 1u);
             s.clearFails = true;
             s.activityFails = true;
             test::await(m.clearActivity());
         },
         [](const AppModel& m, const test::Script&) { EXPECT_TRUE(m.activity().empty()); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row has no model, hence the null test. Later rows let the previous model
        // finish its shutdown before it is destroyed below, so none of its work runs on into the
        // next row.
        if (model && model->poll())
            test::await(model->shutdown());
        model.reset();
        // Replaced after the old model is gone and before the new one is made: make() builds over
        // the script found here, and nothing recorded by an earlier row may remain in it.
        script = std::make_shared<test::Script>();
        auto e = env();
        // Counted up before use, so the seven rows get the folders `1` to `7` and none finds files
        // left by another.
        const fs::path own = dir / std::to_string(++n);
        e.home = own / "data";
        e.userHome = own / "user";
        // Written for each row, though just the import row looks for it.
        DevSeed::writeLegacyFolder(e.userHome);
        // The same folder as `Shortcuts` below this row's e.home, so the scripted host and the
        // model agree on where the files lie.
        script->artifacts = own / "data" / "Shortcuts";
        if (c.arrange)
            c.arrange(*script);
        // Made after `arrange`, so the model meets the host in its arranged state from the start.
        auto& m = make(e);
        c.act(m, *script);
        c.check(m, *script);
    }
}

TEST_F(ModelState, ValueTypes)
{
    Toast a{QUuid::createUuid(), "x", Toast::Kind::info};
    Toast b{QUuid::createUuid(), "x", Toast::Kind::info};
    // Text and kind are equal and the ids are not: two notices with the same words stay distinct,
    // which the timer of a replaced notice relies on.
    EXPECT_FALSE(a == b);

    ShortcutPreview preview;
    EXPECT_FALSE(preview.blocking());
    // The flag in the last field decides, and one problem that has it set is enough beside another
    // that has not.
    preview.problems = {{"bad-start", "…", false}, {"in-use", "…", true}};
    EXPECT_TRUE(preview.blocking());
}

// The four properties derived from the snapshot and the status, and when each tells its observers.
TEST_F(ModelState, SetupPropertiesFollowTheSnapshotAndTheStatus)
{
    auto& m = make();
    // The spies are attached after construction, so their counts start at zero and cover the
    // assignments below alone.
    QSignalSpy progress(&m, &AppModel::progressChanged);
    QSignalSpy setUp(&m, &AppModel::setUpChanged);
    QSignalSpy makePage(&m, &AppModel::makeShortcutPageChanged);
    QSignalSpy asks(&m, &AppModel::asksUsageChanged);

    EXPECT_EQ(m.progress(), Flow::progress(m.snapshot()));
    EXPECT_FALSE(m.progress().at(Page::bot).open);
    EXPECT_FALSE(m.setUp());
    EXPECT_EQ(m.makeShortcutPage(), Page::account);
    EXPECT_FALSE(m.asksUsage());

    // A usable key and a bot: the Shortcut step opens, nothing else is decided yet.
    Snapshot s = m.snapshot();
    // A default CredentialView is enough to count as a usable key.
    s.credential = CredentialView{};
    s.bots = {BotView{.key = "kitchen", .name = "Kitchen", .sessionId = "1"}};
    m.setSnapshot(s);
    EXPECT_TRUE(m.progress().at(Page::shortcut).open);
    EXPECT_EQ(m.makeShortcutPage(), Page::shortcut);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(makePage.count(), 1);
    EXPECT_EQ(setUp.count(), 0);

    // An active ask Shortcut completes the setup; asking about usage waits for a running gateway.
    s.tokens = {TokenView{.id = "a", .bots = {"kitchen"}, .state = TokenState::active}};
    m.setSnapshot(s);
    EXPECT_TRUE(m.setUp());
    EXPECT_EQ(setUp.count(), 1);
    EXPECT_FALSE(m.asksUsage());
    EXPECT_EQ(asks.count(), 0);

    GatewayStatus running;
    running.running = true;
    m.setStatus(running);
    EXPECT_TRUE(m.asksUsage());
    EXPECT_EQ(asks.count(), 1);
    // The two signals came from the two snapshots before: the first opened the Shortcut step, the
    // second added the active token.
    EXPECT_EQ(progress.count(), 2) << "the status alone leaves the progress as it was";

    // A change of the snapshot that leaves a derived value alone does not tell its observers.
    s.gatewayURL = "http://other.local:8787";
    m.setSnapshot(s);
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(setUp.count(), 1);
    EXPECT_EQ(asks.count(), 1);

    s.usageAsked = true;
    m.setSnapshot(s);
    EXPECT_FALSE(m.asksUsage());
    EXPECT_EQ(asks.count(), 2);
    // The count of `asks` goes on from 2. Taking the answer back makes the question due again,
    // which is 3, and losing the status withdraws it, which is 4. A missing status thus counts
    // like a gateway that is not running.
    s.usageAsked = false;
    m.setSnapshot(s);
    m.setStatus(std::nullopt);
    EXPECT_FALSE(m.asksUsage());
    EXPECT_EQ(asks.count(), 4);
}

TEST_F(ModelState, UsageIsNeverAskedWhileTheEnvironmentForbidsPings)
{
    // Set before make(), so the model finds the ban from its start.
    script->usageForcedOff = true;
    auto& m = make();
    Snapshot s = m.snapshot();
    s.credential = CredentialView{};
    s.bots = {BotView{.key = "kitchen", .name = "Kitchen", .sessionId = "1"}};
    s.tokens = {TokenView{.id = "a", .bots = {"kitchen"}, .state = TokenState::active}};
    m.setSnapshot(s);
    GatewayStatus running;
    running.running = true;
    m.setStatus(running);
    // Key, bot, active token and running gateway are the same as where the previous test got
    // asksUsage() true. With the setup complete, the ban alone holds the question back.
    EXPECT_TRUE(m.setUp());
    EXPECT_FALSE(m.asksUsage());
}

// ---- notices

TEST(ToastLifetime, SuccessAndInfoStayBrieflyErrorsByTheirLength)
{
    // `ch` can be longer than one UTF-16 unit. The accented letter and the emoji take two each, so
    // 86 of them make a QString of size 172 that must still count as 86 characters; counted by
    // size it would stay 12040 ms.
    const auto text = [](int n, const QString& ch = "a") { return ch.repeated(n); };
    // The error rows fit 70 ms for each character, held between 6000 and 15000: 85 characters give
    // 5950, raised to 6000; 86 give 6020; 214 give 14980; 215 give 15050, cut to 15000. Success
    // and info get 2400 whatever their length.
    const std::vector<std::tuple<QString, Toast::Kind, std::int64_t>> cases{
        {"", Toast::Kind::error, 6000},
        {text(85), Toast::Kind::error, 6000},
        {text(86), Toast::Kind::error, 6020},
        {text(214), Toast::Kind::error, 14980},
        {text(215), Toast::Kind::error, 15000},
        {text(100000), Toast::Kind::error, 15000},
        {text(86, QString::fromUtf8("e\xcc\x81")), Toast::Kind::error, 6020},  // e + combining accent: one character
        {text(86, QString::fromUtf8("\xf0\x9f\x91\x8d")), Toast::Kind::error, 6020},
        {text(500), Toast::Kind::success, 2400},
        {"", Toast::Kind::info, 2400},
    };
    // A failure prints the size in UTF-16 units, so the accented and the emoji row report 172.
    for (const auto& [t, kind, ms] : cases)
        EXPECT_EQ(Toast::lifetimeMs(t, kind), ms) << t.size();
}

using Notices = test::ModelFixture;

TEST_F(Notices, ADuplicateReplacesTheOlderNoticeAndAtMostThreeStay)
{
    auto& m = make();
    QSignalSpy spy(&m, &AppModel::toastsChanged);
    m.toast("Saved", Toast::Kind::success);
    EXPECT_EQ(spy.count(), 2) << "the removal of duplicates tells even when it removes nothing";
    const auto first = m.toasts().front().id;

    // A duplicate has the same text and the same kind. The error therefore stays beside the first
    // success, and the second success removes the first and goes to the end with a new id.
    m.toast("Saved", Toast::Kind::error);
    m.toast("Saved", Toast::Kind::success);
    ASSERT_EQ(m.toasts().size(), 2u);
    EXPECT_EQ(m.toasts()[0].kind, Toast::Kind::error);
    EXPECT_EQ(m.toasts()[1].text, "Saved");
    EXPECT_EQ(m.toasts()[1].kind, Toast::Kind::success);
    EXPECT_NE(m.toasts()[1].id, first);

    spy.clear();
    m.toast("One", Toast::Kind::info);
    EXPECT_EQ(spy.count(), 2);
    // Three notices stand before this one: the error, the success and `One`. The push adds two
    // signals, for the removal of duplicates and the append, and a third for dropping the error,
    // so 2 becomes 5.
    m.toast("Two", Toast::Kind::info);
    EXPECT_EQ(spy.count(), 5) << "pushing the oldest out tells once more";
    ASSERT_EQ(m.toasts().size(), 3u);
    EXPECT_EQ(m.toasts()[0].text, "Saved");
    EXPECT_EQ(m.toasts()[2].text, "Two");
}

TEST_F(Notices, ANoticeLeavesAfterItsLifetimeAndAReplacedOnesTimerRemovesNothing)
{
    auto& m = make();
    m.toast("Saved", Toast::Kind::success);
    test::spinFor(1200);
    m.toast("Saved", Toast::Kind::success);  // a fresh id and a full lifetime
    const auto second = m.toasts().back().id;
    // A success stays 2400 ms. The first timer is due 1200 ms after the replacement and the second
    // 2400 ms after it, so a window of 1800 ms covers the first and ends before the second. The
    // wait has to run out without its condition coming true.
    ASSERT_TRUE(test::spinUntil([&] { return m.toasts().empty() || m.toasts().back().id != second; }, 1800) == false)
        << "the first notice's timer must not remove its replacement";
    ASSERT_EQ(m.toasts().size(), 1u);
    EXPECT_TRUE(test::spinUntil([&] { return m.toasts().empty(); }, 5000));
}

TEST_F(Notices, RunShowsItsOutcome)
{
    auto& m = make();
    // Without a text for success, a finished task gives its value and shows no notice.
    const auto value = test::await(m.run<int>(std::nullopt, []() -> UiTask<int> { co_return 7; }));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(m.toasts().empty());

    EXPECT_TRUE(test::await(m.run(std::string("Done"), []() -> UiTask<void> { co_return; })));
    ASSERT_EQ(m.toasts().size(), 1u);
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::success);
    EXPECT_EQ(m.toasts().back().text, "Done");

    const auto failed = test::await(m.run<int>(std::string("Done"), []() -> UiTask<int> {
        // Suspends once, so the error is thrown after a real resumption and not while the task is
        // still being started.
        co_await uiSleep(1);
        throw AppError("taken", "Kitchen");
    }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::error);
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.tr()["errTaken"]);
    // The sentence depends on the code: `taken` gives the same text with and without the name
    // passed above.
    EXPECT_EQ(m.message(std::make_exception_ptr(AppError("taken"))), m.tr()["errTaken"]);
}

} // namespace
