/*
 * Drives a real AppModel against a scripted backend and a desktop that records what it is asked,
 * to check what happens around a Shortcut once it is made: opening pages, installing, linking,
 * adding it on a Mac, showing its file and clearing the activity list. A test sets up the script,
 * calls ready() to build and refresh the model, awaits a model task, then compares the model's
 * state with what the script and the desktop noted. The model works from what its last refresh
 * read, so a test that changes the script's key or tokens afterwards refreshes again.
 */
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/app_error.hpp"
#include "ui/desktop.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using test::bot;
using test::token;
namespace fs = std::filesystem;

namespace {

// A desktop that records what it was asked; with or without a Shortcuts app.
struct FakeDesktop final : Desktop {
    bool app = false;
    bool revealFails = false;
    // Mutable so that the const seen() can take it too.
    mutable std::mutex lock;
    std::vector<std::string> calls;

    bool hasShortcutsApp() const override { return app; }
    void openInShortcutsApp(const fs::path& file) override { note("open " + file.filename().string()); }
    void openShortcutsApp() override { note("app"); }
    void openShortcutsLink(const std::string& url) override { note(url); }
    void reveal(const fs::path& file) override
    {
        // Noted before the throw, so a failed reveal still shows up in seen().
        note("reveal " + file.filename().string());
        if (revealFails)
            throw DesktopError("no file manager");
    }
    void note(std::string call)
    {
        std::lock_guard hold(lock);
        calls.push_back(std::move(call));
    }
    // Hands out a copy made under the lock, so a test can compare it while calls are still being
    // added.
    std::vector<std::string> seen() const
    {
        std::lock_guard hold(lock);
        return calls;
    }
};

struct Delivery : test::ModelFixture {
    // The test keeps its own pointer, so it can flip app or revealFails after the model has been
    // given the desktop.
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();

    // A key, two bots and a folder for the made files; the model sees them.
    AppModel& ready()
    {
        // Key, bots and folder are overwritten on each call, but the tokens are left alone: a test
        // may fill script->tokens before ready(), while a missing key has to be set up after it.
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->bots = {bot("kitchen", "11"), bot("hall", "12")};
        // The scripted makeShortcut writes its file below this folder, so it must be set before
        // made() runs.
        script->artifacts = dir / "data" / "Shortcuts";
        if (!model) {
            auto s = setup();
            s.desktop = desktop;
            model = std::make_unique<AppModel>(env(), std::move(s));
        }
        test::await(model->refresh());
        return *model;
    }
    // Makes an unsigned Shortcut for the kitchen bot. A failure is reported with the last toast
    // and gives an empty build, because a fatal ASSERT cannot be used in a function that returns a
    // value.
    ShortcutBuild made(std::optional<std::string> url = std::nullopt)
    {
        ShortcutInput input;
        input.bot = "kitchen";
        input.url = std::move(url);
        auto build = test::await(model->makeShortcut(input, false));
        EXPECT_TRUE(build) << lastToast();
        return build ? *build : ShortcutBuild{};
    }
    std::string lastToast() const
    {
        return model->toasts().empty() ? std::string() : model->toasts().back().text.toStdString();
    }
    bool logged(std::string_view action) const
    {
        // Events without an "action" field are passed over instead of failing the lookup.
        for (const auto& e : script->logged)
            if (const auto a = e.find("action"); a != e.end() && a->second == LogField(action))
                return true;
        return false;
    }
};

TEST_F(Delivery, GoLandsOnAnOpenPageAndAlwaysCountsTheVisit)
{
    auto& m = ready();
    // Set before the page opens, to show that going to the Shortcut page keeps a draft while going
    // to Settings drops it.
    m.setDraft(ShortcutDraft{.entry = true});
    m.go(Page::shortcut);
    EXPECT_EQ(m.page(), Page::shortcut);
    EXPECT_TRUE(m.draft()) << "the Shortcut page keeps its draft";
    EXPECT_EQ(m.visit(), 1);
    // Going to the page already shown still raises the count, from 1 to 2.
    m.go(Page::shortcut);
    EXPECT_EQ(m.visit(), 2);
    m.go(Page::settings);
    EXPECT_EQ(m.page(), Page::settings);
    EXPECT_FALSE(m.draft());
    EXPECT_EQ(m.visit(), 3);
    // Without a key the bot step is not open: the first step not done opens instead.
    script->credential.reset();
    test::await(m.refresh());
    m.go(Page::bot);
    EXPECT_EQ(m.page(), Page::account);
    EXPECT_EQ(m.visit(), 4);
}

TEST_F(Delivery, InstallTargetIsWrittenOnceAndTheLibraryReadAtOnce)
{
    auto& m = ready();
    const auto build = made();
    m.go(Page::install);
    ASSERT_EQ(m.page(), Page::install);
    m.setInstallTarget(InstallTarget::mac);
    // The file is read back from disk next, so the write has to have landed first.
    test::await(m.prefsWritten());
    EXPECT_EQ(AppPrefs::load(m.home()).installTarget, InstallTarget::mac);
    // Nothing here asks for the library; choosing the target started the read, which ends some
    // time later in the event loop.
    ASSERT_TRUE(test::spinUntil([&] { return m.library().has_value(); }));
    EXPECT_EQ(*libraryCalls, 1);
    m.setInstallTarget(InstallTarget::mac);
    // Gives an unwanted second read time to show itself before the count is compared.
    test::spinFor(50);
    EXPECT_EQ(*libraryCalls, 1) << "the same target reads nothing";
}

TEST_F(Delivery, InstallShowsTheShortcutOrRemakesOneBuiltForAnotherAddress)
{
    auto& m = ready();
    const auto first = made();
    // Filled so that the check after install() can show it was emptied.
    m.setBatch({first});
    ASSERT_TRUE(m.snapshot().tokens.size() == 1);
    TokenView view = m.snapshot().tokens[0];

    // Shown already: nothing is rebuilt.
    const auto calls = script->calls.size();
    // An equal call count means that not even a refresh reached the backend.
    test::await(m.install(view));
    EXPECT_EQ(m.page(), Page::install);
    EXPECT_TRUE(m.batch().empty());
    EXPECT_EQ(script->calls.size(), calls);

    // Another one: its view is built from the token.
    m.setBuild(std::nullopt);
    test::await(m.install(view));
    ASSERT_TRUE(m.build());
    EXPECT_EQ(m.build()->tokenId, view.id);
    EXPECT_EQ(m.build()->name, view.label);
    EXPECT_EQ(m.build()->host, "kitchen-pc.local:8787");
    EXPECT_EQ(m.build()->steps.size(), 5u);

    // Built for another address: remade with its name, replacing it; a failed remake stays put.
    auto prefs = m.prefs();
    // The token's Shortcut calls kitchen-pc.local:8787, so this other address makes it count as
    // outdated.
    prefs.builtFor[view.id] = "old-pc.local:8787";
    m.setPrefs(prefs);
    test::await(m.refresh());
    view = m.snapshot().tokens[0];
    // Leaves the install page first, so that staying on Settings proves the failed remake did not
    // navigate.
    m.go(Page::settings);
    script->makeFails = "gateway URL must be http(s)://host:port, got \"x\"";
    test::await(m.install(view));
    EXPECT_EQ(m.page(), Page::settings);
    script->makeFails.reset();
    test::await(m.install(view));
    EXPECT_EQ(m.page(), Page::install);
    // Three orders: the one from made(), the failed remake, which the script notes before it
    // throws, and the remake that worked, at index 2.
    ASSERT_EQ(script->orders.size(), 3u);
    EXPECT_EQ(script->orders[2].replaces, view.id);
    EXPECT_EQ(script->orders[2].profile.name, view.label);
    EXPECT_NE(m.build()->tokenId, view.id);
}

TEST_F(Delivery, InstallBeforeTheStepIsOpenOnlyNavigates)
{
    script->tokens = {token("aaaaaaaaaaa1", "kitchen", TokenState::active)};
    auto& m = ready();
    // Taken away after ready(), which would otherwise put the key back.
    script->credential.reset();
    test::await(m.refresh());
    test::await(m.install(m.snapshot().tokens[0]));
    EXPECT_EQ(m.page(), Page::account);
    EXPECT_FALSE(m.build());
}

TEST_F(Delivery, MakeCopyOfARetiredTokenAsksNothing)
{
    // The token is in the list but retired, so the copy must be refused before settings are
    // written or an order is placed.
    script->tokens = {token("aaaaaaaaaaa1", "kitchen", TokenState::retired)};
    auto& m = ready();
    EXPECT_FALSE(test::await(m.makeCopy("aaaaaaaaaaa1", true, false, false)));
    EXPECT_EQ(script->count("putSettings"), 0u);
    EXPECT_TRUE(script->orders.empty());
}

TEST_F(Delivery, BuildViewWithoutAProfileKeepsTheTokensOwnLanguage)
{
    // ready() sets up only kitchen and hall, so no profile is found for this bot and the view has
    // no steps, host or prompt.
    auto gone = token("aaaaaaaaaaa1", "nobot", TokenState::active);
    gone.siriLang = "de-DE";
    script->tokens = {gone};
    auto& m = ready();
    const ShortcutBuild view = test::await(m.buildView(m.snapshot().tokens[0]));
    EXPECT_EQ(view.name, gone.label);
    EXPECT_TRUE(view.steps.empty());
    EXPECT_EQ(view.host, "");
    EXPECT_EQ(view.prompt, "");
    EXPECT_EQ(view.say, Langs::heySiri("de-DE", gone.label));
}

// The link keeps scheme, host and port of the address the Shortcut calls.
TEST_F(Delivery, LinkIsTheOriginAndTheLinkId)
{
    auto& m = ready();
    const auto build = made("http://10.0.0.5:9000/base/path?q=1#frag");
    const auto link = test::await(m.link(build.tokenId));
    ASSERT_TRUE(link) << lastToast();
    // Path, query and fragment are gone. The last digit is the script's count of links, 1 for the
    // first.
    EXPECT_EQ(link->url, "http://10.0.0.5:9000/dl/AAAAAAAAAAAAAAAAAAAAA1");
    EXPECT_EQ(link->expiresAt, 600000.0);
    EXPECT_TRUE(logged("link-created"));
    EXPECT_EQ(script->links, std::vector<std::string>{build.name + ".unsigned.shortcut"});

    // No token has this id, so the model reports it as gone and gives no link.
    EXPECT_FALSE(test::await(m.link("cccccccccccc")));
    EXPECT_EQ(lastToast(), m.tr()["errors.gone"]);
}

// No Shortcuts app: its four actions say "failed" and touch nothing.
TEST_F(Delivery, WithoutTheShortcutsAppItsActionsFail)
{
    auto& m = ready();
    const auto build = made();
    // Kept to show that the failed actions leave the preferences unchanged.
    const auto prefs = m.prefs();
    test::await(m.addOnMac(build.tokenId));
    EXPECT_EQ(lastToast(), m.tr()["failed"]);
    test::await(m.tryOnMac(build.name));
    test::await(m.showInShortcuts(build.name));
    test::await(m.openShortcuts());
    EXPECT_EQ(m.toasts().size(), 1u) << "one notice, shown again";
    EXPECT_EQ(m.prefs(), prefs);
    EXPECT_TRUE(desktop->seen().empty());
    EXPECT_FALSE(logged("add-on-mac"));
    EXPECT_FALSE(logged("try-on-mac"));
    EXPECT_EQ(*libraryCalls, 0);
}

TEST_F(Delivery, AddOnMacChecksTheLibraryFirstAndPrunesTheNotedIds)
{
    desktop->app = true;
    script->tokens = {token("aaaaaaaaaaa1", "kitchen", TokenState::retired),
                      token("aaaaaaaaaaa2", "kitchen", TokenState::active)};
    auto& m = ready();
    auto prefs = m.prefs();
    // One retired id, one that no token has and one active: only the last may survive the pruning.
    prefs.addedOnMac = {"aaaaaaaaaaa1", "gone00000000", "aaaaaaaaaaa2"};
    m.setPrefs(prefs);
    const auto build = made();

    // The library (the fixture's lister) has "Ask Kitchen": a Shortcut of that name is not added.
    ShortcutInput input;
    input.bot = "kitchen";
    input.name = "Ask Kitchen";
    const auto taken = test::await(m.makeShortcut(input, false));
    ASSERT_TRUE(taken);
    // The library already lists this name, so the file is not opened and no add is logged.
    test::await(m.addOnMac(taken->tokenId));
    EXPECT_TRUE(desktop->seen().empty());
    EXPECT_EQ(m.library(), std::vector<std::string>{"Ask Kitchen"});
    EXPECT_FALSE(logged("add-on-mac"));

    test::await(m.addOnMac(build.tokenId));
    EXPECT_EQ(desktop->seen(), std::vector<std::string>{"open " + build.name + ".unsigned.shortcut"});
    EXPECT_TRUE(logged("add-on-mac"));
    // The retired and the unknown id are dropped, the active one stays and the new one goes to the
    // end.
    EXPECT_EQ(m.prefs().addedOnMac, (std::vector<std::string>{"aaaaaaaaaaa2", build.tokenId}));
    test::await(m.prefsWritten());
    EXPECT_EQ(AppPrefs::load(m.home()).addedOnMac, m.prefs().addedOnMac);
    // The time of the last library read is set back to the earliest value, so the list read before
    // the add does not pass for a recent one.
    EXPECT_EQ(m.libraryAt(), AppModel::TimePoint::min());

    // Noted already: no listing, the file is opened again.
    const int listed = *libraryCalls;
    test::await(m.addOnMac(build.tokenId));
    EXPECT_EQ(*libraryCalls, listed);
    EXPECT_EQ(desktop->seen().size(), 2u);

    test::await(m.tryOnMac("Ask & Café"));
    // The space, the ampersand and the two UTF-8 bytes of é are percent-encoded; a bare ampersand
    // would end the name parameter.
    EXPECT_EQ(desktop->seen().back(), "shortcuts://run-shortcut?name=Ask%20%26%20Caf%C3%A9");
    EXPECT_TRUE(logged("try-on-mac"));
}

TEST_F(Delivery, RevealShowsTheFileOrSaysWhy)
{
    auto& m = ready();
    const auto build = made();
    test::await(m.reveal(build.tokenId));
    EXPECT_EQ(desktop->seen(), std::vector<std::string>{"reveal " + build.name + ".unsigned.shortcut"});
    EXPECT_TRUE(m.toasts().empty());
    desktop->revealFails = true;
    test::await(m.reveal(build.tokenId));
    EXPECT_EQ(lastToast(), m.tr()["failed"]);
    // An unknown id gives a different notice from a file manager that fails.
    test::await(m.reveal("cccccccccccc"));
    EXPECT_EQ(lastToast(), m.tr()["errors.gone"]);
}

TEST_F(Delivery, ClearingActivityEmptiesTheListEvenWhenItFails)
{
    script->status.running = true;
    ActivityRecord r;
    r.id = "r1";
    r.outcome = "ok";
    script->activity = {r};
    auto& m = ready();
    ASSERT_EQ(m.activity().size(), 1u);
    // The script throws before it empties its list, so the refreshed model still has the one
    // record.
    script->clearFails = true;
    test::await(m.clearActivity());
    EXPECT_EQ(lastToast(), m.tr()["failed"]);
    EXPECT_EQ(m.activity().size(), 1u) << "refreshed from the store, which kept it";
    // Looks through the whole log, since other events may have been logged around the failure;
    // at() also requires an "event" field on each one it visits.
    EXPECT_FALSE(std::any_of(script->logged.begin(), script->logged.end(),
                             [](const LogEvent& e) { return e.at("event") == LogField("activity-cleared"); }));

    script->clearFails = false;
    test::await(m.clearActivity());
    EXPECT_EQ(lastToast(), m.tr()["cleared"]);
    EXPECT_TRUE(m.activity().empty());
    EXPECT_EQ(script->logged.back().at("event"), LogField("activity-cleared"));
}

} // namespace
