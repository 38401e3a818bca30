/*
 * Drives the row and page presenters for issued Shortcuts over a scripted host. A test changes the
 * script or calls a presenter action, refreshes the model where needed, and reads the presenter
 * back. The presenters are built without arguments, so the fixture attaches the model to the
 * ModelView singleton before a test creates one. Where timing matters, a test holds a named host
 * call, acts while it hangs, releases it and spins until the work has ended.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/store/home.hpp"
#include "ui/app_prefs.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/shortcut_row_presenter.hpp"
#include "ui/pages/shortcuts_presenter.hpp"

namespace velmora {
namespace {

// Token ids. The labels end in them, which is why the revoke title below reads "Revoke Ask
// a0a0a0a0a0a0?".
constexpr const char* working = "a0a0a0a0a0a0";
constexpr const char* outdated = "b0b0b0b0b0b0";

// Set up, with a working Shortcut and one built for the gateway's earlier address.
struct RowModel : test::ModelFixture {
    void SetUp() override
    {
        script->credential = Credential{"vz-0123456789", CredentialSource::saved};
        script->access = AcceptedState::ok;
        script->bots = {test::bot("velmora", "101"), test::bot("kitchen", "202")};
        script->artifacts = dir / "artifacts";
        script->tokens = {test::token(working, "velmora", TokenState::active),
                          test::token(outdated, "kitchen", TokenState::active)};
        auto e = env();
        // The preference has to be on disk before the model is made and launched, so that the
        // earlier address is there to be read from the start.
        Home home(*e.home);
        home.prepare();
        AppPrefs prefs;
        // The other token gets no entry, and a token without a known address has nothing to
        // update.
        prefs.builtFor[outdated] = "old-pc.local:8765";
        prefs.save(home);
        make(e);
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }
};

TEST_F(RowModel, ShowsTheStatusAndFollowsTheSnapshotAndTheLanguage)
{
    ShortcutRowPresenter row;
    row.setTokenId(outdated);
    EXPECT_EQ(row.status(), "needsUpdate");
    EXPECT_TRUE(row.installProminent());
    EXPECT_TRUE(row.markFilled() && row.markWarning());
    row.setTokenId(working);
    EXPECT_EQ(row.status(), "working");
    EXPECT_EQ(row.statusLabel(), "Working");
    EXPECT_FALSE(row.installProminent());
    EXPECT_EQ(row.details(), QString::fromUtf8("Bot velmora \u00B7 English"));
    EXPECT_EQ(row.revokeTitle(), "Revoke Ask a0a0a0a0a0a0?");

    // The spy starts after both setTokenId calls, so the 3 expected below are the renamed bot, the
    // rejected key and the new language.
    QSignalSpy shown(&row, &ShortcutRowPresenter::shownChanged);
    script->bots[0].name = "Velmora";
    test::await(model->refresh());
    EXPECT_EQ(row.details(), QString::fromUtf8("Velmora \u00B7 English"));
    script->access = AcceptedState::rejected;
    test::await(model->refresh());
    EXPECT_EQ(row.status(), "needsKey");
    EXPECT_FALSE(row.markFilled());
    // The language changes without a refresh, so the row must follow the model's texts as well as
    // its snapshot.
    model->setTr(model->loadTr(Lang::de));
    EXPECT_EQ(row.statusLabel(), QString::fromStdString(model->tr().shortcutsNeedKey()));
    EXPECT_NE(row.statusLabel(), "Needs an API key");
    EXPECT_EQ(shown.size(), 3);
    // A refresh that brings the same data must not signal, or views would redraw for nothing.
    test::await(model->refresh());
    EXPECT_EQ(shown.size(), 3) << "nothing changed";
}

TEST_F(RowModel, RevokeRunsOncePerPress)
{
    ShortcutRowPresenter row;
    row.setTokenId(working);
    // Holding the call keeps the first revoke unfinished, so the second press surely falls within
    // it.
    script->hold.insert("revokeToken");
    row.revoke();
    EXPECT_TRUE(row.revoking());
    row.revoke();  // pressed again while the first runs
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("revokeToken"); }));
    script->release("revokeToken");
    ASSERT_TRUE(test::spinUntil([&] { return !row.revoking(); }));
    EXPECT_EQ(script->count("revokeToken"), 1u);
    EXPECT_EQ(model->toasts().back().text, QString::fromStdString(model->tr().saved()));
    // Index 0 is the working token, the first one put in the script.
    EXPECT_EQ(script->tokens[0].state, TokenState::retired);
}

TEST_F(RowModel, RevokingATokenAlreadyGoneShowsTheModelsMessage)
{
    ShortcutRowPresenter row;
    row.setTokenId(working);
    script->tokens[0].state = TokenState::retired;  // revoked elsewhere; the snapshot does not know yet
    row.revoke();
    ASSERT_TRUE(test::spinUntil([&] { return !row.revoking(); }));
    ASSERT_FALSE(model->toasts().empty());
    EXPECT_EQ(model->toasts().back().kind, Toast::Kind::error);
    EXPECT_EQ(model->toasts().back().text, QString::fromStdString(model->tr().errNotFound()));
    EXPECT_EQ(row.status(), "retired") << "the refresh after it shows the truth";
    // The failed revoke has ended, so this press reaches the host again and the count becomes 2;
    // the guard lasts no longer than the call.
    row.revoke();
    ASSERT_TRUE(test::spinUntil([&] { return !row.revoking(); }));
    EXPECT_EQ(script->count("revokeToken"), 2u);
}

TEST_F(RowModel, InstallRunsOncePerPress)
{
    ShortcutRowPresenter row;
    row.setTokenId(outdated);
    // Held for the same reason as the revoke: both presses must fall within one call.
    script->hold.insert("makeShortcut");
    row.install();
    row.install();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    script->release("makeShortcut");
    ASSERT_TRUE(test::spinUntil([&] { return !row.installing(); }));
    EXPECT_EQ(script->count("makeShortcut"), 1u) << "one replacement for one press";
    EXPECT_EQ(model->page(), Page::install);
    row.install();  // a later press acts again
    ASSERT_TRUE(test::spinUntil([&] { return !row.installing(); }));
}

TEST_F(RowModel, RowGoneBeforeItsRevokeEnds)
{
    auto* row = new ShortcutRowPresenter;
    row->setTokenId(working);
    script->hold.insert("revokeToken");
    row->revoke();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("revokeToken"); }));
    // The row goes while its call hangs. The end of the call must not touch the row, yet the toast
    // must still appear, because it belongs to the model.
    delete row;
    script->release("revokeToken");
    ASSERT_TRUE(test::spinUntil([&] { return !model->toasts().empty(); }));
    EXPECT_EQ(model->toasts().back().text, QString::fromStdString(model->tr().saved()));
}

TEST_F(RowModel, MenuDraftsOpenTheShortcutPage)
{
    ShortcutRowPresenter row;
    row.setTokenId(working);
    row.switchConversation();
    ASSERT_TRUE(model->draft());
    // The draft holds, in order, the bot, the replaced token, the entry flag, the language and the
    // conversation flag. Switching turns the last one on, as this token is not in conversation
    // mode.
    EXPECT_EQ(*model->draft(), (ShortcutDraft{"velmora", working, false, "en-US", true}));
    EXPECT_EQ(model->page(), Page::shortcut);
    // Leaving the page first makes the later page check prove that changeLanguage opens it by
    // itself.
    model->go(Page::shortcuts);
    row.changeLanguage();
    // A language change keeps the conversation flag as the token has it, here off.
    EXPECT_EQ(*model->draft(), (ShortcutDraft{"velmora", working, false, "en-US", false}));
    EXPECT_EQ(model->page(), Page::shortcut);
}

// The offer needs at least one listed Shortcut, no entry Shortcut among them, and bots to choose
// from.
TEST(ShortcutsPage, OffersAnEntryShortcutOnlyBesideOthers)
{
    const auto t = [](std::optional<ShortcutMode> mode) {
        TokenView v;
        v.mode = mode;
        return v;
    };
    struct Case {
        const char* what;
        std::vector<TokenView> listed;
        bool bots;
        bool offers;
    };
    const Case cases[] = {
        {"nothing listed", {}, true, false},
        {"a single one", {t(ShortcutMode::single)}, true, true},
        {"no mode counts as not entry", {t(std::nullopt), t(ShortcutMode::conversation)}, true, true},
        {"an entry one listed", {t(ShortcutMode::single), t(ShortcutMode::entry)}, true, false},
        {"no bots", {t(ShortcutMode::single)}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutsPresenter::offersEntry(c.listed, c.bots), c.offers) << c.what;
}

TEST_F(RowModel, TheEntryOfferPrefillsTheShortcutPage)
{
    ShortcutsPresenter page;
    EXPECT_FALSE(page.empty());
    EXPECT_TRUE(page.offersEntry());
    page.makeEntry();
    // Just the entry flag is set: with no bot, replacement or language named, the page keeps its
    // own defaults.
    EXPECT_EQ(*model->draft(), (ShortcutDraft{std::nullopt, std::nullopt, true, std::nullopt, false}));
    EXPECT_EQ(model->page(), Page::shortcut);

    // With the key rejected the account step shows instead, and the draft is gone.
    script->access = AcceptedState::rejected;
    test::await(model->refresh());
    page.makeEntry();
    EXPECT_EQ(model->page(), Page::account);
    EXPECT_FALSE(model->draft());

    // Retired tokens do not count as listed, so the page is empty although the script still holds
    // both.
    for (auto& token : script->tokens)
        token.state = TokenState::retired;
    test::await(model->refresh());
    EXPECT_TRUE(page.empty());
    EXPECT_FALSE(page.offersEntry());
}

} // namespace
} // namespace velmora
