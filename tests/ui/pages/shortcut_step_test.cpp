/*
 * Tests the step that makes a Shortcut, first its rules and then its presenter. The rules are
 * functions over the user's choices and a snapshot: they give the entry rows, the input for the
 * host, a key telling when a preview is out of date, and whether making is allowed. The presenter
 * tests run these against a scripted host, where a changed key leads to a new preview after a
 * pause and making waits for that preview. The model must be refreshed and attached before a page
 * is built. Holding and releasing host calls fixes the order in which answers arrive.
 */
#include <memory>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/model_fixture.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/shortcut_step_presenter.hpp"
#include "ui/pages/shortcut_step_rules.hpp"

namespace velmora {
namespace {

namespace Step = ShortcutStep;

// Keys run from b1 and names from "Bot 1", in list order. The tests count on that order for row
// numbers and for the bot used as a fallback.
Snapshot withBots(int n)
{
    Snapshot s;
    for (int i = 1; i <= n; ++i)
        s.bots.push_back(BotView{"b" + std::to_string(i), "Bot " + std::to_string(i), std::to_string(i)});
    return s;
}

// Pending by default, and labelled "Ask " plus the id, a label that turns up again in the preview
// key below.
TokenView tokenOf(std::string id, std::vector<std::string> bots, TokenState state = TokenState::pending)
{
    TokenView t;
    t.id = std::move(id);
    t.bots = std::move(bots);
    t.state = state;
    t.label = "Ask " + t.id;
    return t;
}

TEST(ShortcutStepRules, EntryBotsAreTheTickedOnesInListOrderOrTheFirstNine)
{
    const Snapshot ten = withBots(10);
    // The picks are left unset, which means that the user has not chosen yet; the first nine bots
    // then count as ticked.
    ShortcutChoices c;
    c.entry = true;
    auto rows = Step::entryRows(c, ten);
    ASSERT_EQ(rows.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(rows[i].ticked);
        EXPECT_EQ(rows[i].number, i + 1);
        EXPECT_TRUE(rows[i].enabled);
    }
    EXPECT_FALSE(rows[9].ticked);
    // An unticked row has the number 0, as the numbers of ticked rows start at 1.
    EXPECT_EQ(rows[9].number, 0);
    EXPECT_FALSE(rows[9].enabled) << "a tenth bot cannot be ticked";

    // Unticking one makes room: every row can be ticked again.
    c = Step::tick(c, ten, "b3", false);
    // The untick started from the nine shown as ticked, so eight are left: b1, b2 and b4 to b9.
    // That is below the limit of nine, and the tenth row opens.
    rows = Step::entryRows(c, ten);
    EXPECT_FALSE(rows[2].ticked);
    EXPECT_TRUE(rows[9].enabled);
    EXPECT_EQ(rows[3].number, 3) << "numbers follow the list, not the ticks";

    // Ticked late, numbered by place.
    c = Step::tick(c, ten, "b10", true);
    // b3 is unticked already, so doing it again must change nothing. With b10 added nine are
    // ticked, and b10, last in the list, gets number 9.
    c = Step::tick(c, ten, "b3", false);
    EXPECT_EQ(Step::chosen(c, ten), (std::vector<std::string>{"b1", "b2", "b4", "b5", "b6", "b7", "b8", "b9", "b10"}));
    EXPECT_EQ(Step::entryRows(c, ten)[9].number, 9);

    // Fewer than ten bots: all of them; no ticks left: none.
    EXPECT_EQ(Step::chosen(ShortcutChoices{.entry = true}, withBots(3)).size(), 3u);
    // An empty set is not the same as an unset one: here the user has unticked every bot, so there
    // is no target, and the first nine must not come back.
    ShortcutChoices none{.entry = true, .picked = std::set<std::string>{}};
    EXPECT_TRUE(Step::chosen(none, ten).empty());
    EXPECT_FALSE(Step::hasTarget(none, ten));
}

TEST(ShortcutStepRules, TickingClearsTheAskedReplacement)
{
    ShortcutChoices c{.entry = true, .replaces = std::string("t1")};
    c = Step::tick(c, withBots(2), "b2", false);
    // The replacement was asked for with the earlier set of bots, so changing the set drops it.
    EXPECT_FALSE(c.replaces);
    // Both bots counted as ticked while the picks were unset; taking b2 away leaves b1 written
    // down as a real pick.
    EXPECT_EQ(*c.picked, std::set<std::string>{"b1"});
}

TEST(ShortcutStepRules, TheInputTakesTypedTextsAsTheyStandAndOnlyReplaceableShortcuts)
{
    Snapshot s = withBots(2);
    // One replaceable token for b1, a retired one for b1, and one that serves both bots.
    s.tokens = {tokenOf("old", {"b1"}), tokenOf("gone", {"b1"}, TokenState::retired), tokenOf("hall", {"b2", "b1"})};

    ShortcutChoices one{.bot = "b1", .name = " Ask me ", .url = "http://x:1", .replaces = std::string("old")};
    ShortcutInput in = Step::input(one, s);
    EXPECT_EQ(in.bot, "b1");
    EXPECT_EQ(in.name, " Ask me ");
    EXPECT_EQ(in.url, "http://x:1");
    EXPECT_EQ(in.replaces, "old");
    // Conversation is on unless the choices turn it off; these do not mention it.
    EXPECT_TRUE(in.conversation);
    EXPECT_TRUE(in.bots.empty());
    EXPECT_FALSE(in.siriLang);

    // A request is passed on only if it names a token that is not retired and serves the same
    // bots. "hall" serves two bots, so a Shortcut for b1 alone cannot replace it, and an empty
    // string counts as no request.
    struct Case {
        std::optional<std::string> asked;
        std::optional<std::string> replaced;
    } cases[] = {{std::nullopt, std::nullopt}, {std::string(), std::nullopt}, {std::string("gone"), std::nullopt},
                 {std::string("hall"), std::nullopt}, {std::string("old"), std::string("old")}};
    for (const Case& c : cases) {
        one.replaces = c.asked;
        EXPECT_EQ(Step::input(one, s).replaces, c.replaced) << c.asked.value_or("(none)");
    }

    ShortcutChoices entry{.bot = "b1", .entry = true, .conversation = true, .replaces = std::string("hall")};
    in = Step::input(entry, s);
    // For an entry Shortcut the chosen bots go into the list and the single bot is left empty,
    // even though the choices still hold b1.
    EXPECT_EQ(in.bot, "");
    EXPECT_EQ(in.bots, (std::vector<std::string>{"b1", "b2"}));
    EXPECT_FALSE(in.conversation) << "an entry Shortcut is no conversation";
    EXPECT_FALSE(in.name);
    EXPECT_FALSE(in.url);
    // The token lists b2 before b1 and the input b1 before b2, so the match compares the bots
    // without their order.
    EXPECT_EQ(in.replaces, "hall");
}

TEST(ShortcutStepRules, ThePreviewKeyChangesWithWhatThePreviewDependsOnOnly)
{
    Snapshot s = withBots(2);
    s.tokens = {tokenOf("t1", {"b1"})};
    const ShortcutChoices base{.bot = "b1"};
    const std::string key = Step::key(base, s, Lang::en);
    // The target comes first, then the typed texts and the replacement, all unset here, then three
    // languages. After them come the bots with their names, and for each token its id, state,
    // label and bots.
    EXPECT_EQ(key, "b1|||-|en-US|en|en|b1=Bot 1b2=Bot 2|t1pendingAsk t1b1");

    using Edit = std::function<void(ShortcutChoices&, Snapshot&, Lang&)>;
    struct Case {
        const char* what;
        // Edits get all three inputs by reference. Choosing the language the gateway already has
        // leaves the key alone, because the key holds the language in effect and not whether it
        // was chosen.
        Edit edit;
        // Whether the edit must change the key. A missed change would leave an outdated preview on
        // show, and a needless one would ask the host again.
        bool reloads;
    } cases[] = {
        {"conversation", [](auto& c, auto&, auto&) { c.conversation = false; }, false},
        {"options open", [](auto&, auto&, auto&) {}, false},
        {"the gateway's language chosen", [](auto& c, auto& s, auto&) { c.lang = s.siriLang; }, false},
        {"a retired request", [](auto& c, auto& s, auto&) {
             // No token t9 exists, so the request counts as none, just as in the input, and the
             // key stays the same.
             c.replaces = "t9";
             (void)s;
         }, false},
        {"name", [](auto& c, auto&, auto&) { c.name = "Hi"; }, true},
        {"url", [](auto& c, auto&, auto&) { c.url = "http://a"; }, true},
        {"bot", [](auto& c, auto&, auto&) { c.bot = "b2"; }, true},
        {"kind", [](auto& c, auto&, auto&) { c.entry = true; }, true},
        {"language", [](auto& c, auto&, auto&) { c.lang = "de-DE"; }, true},
        {"gateway language", [](auto&, auto& s, auto&) { s.siriLang = "fr-FR"; }, true},
        {"phone language", [](auto&, auto& s, auto&) { s.phoneLang = Lang::ja; }, true},
        {"interface language", [](auto&, auto&, auto& l) { l = Lang::de; }, true},
        {"replacement", [](auto& c, auto&, auto&) { c.replaces = "t1"; }, true},
        {"a bot renamed", [](auto&, auto& s, auto&) { s.bots[1].name = "Hall"; }, true},
        {"a Shortcut issued", [](auto&, auto& s, auto&) { s.tokens.push_back(tokenOf("t2", {"b2"})); }, true},
        {"a Shortcut used", [](auto&, auto& s, auto&) { s.tokens[0].state = TokenState::active; }, true},
        {"a Shortcut renamed", [](auto&, auto& s, auto&) { s.tokens[0].label = "Ask"; }, true},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case, so that one edit cannot hide or cause the effect of the
        // next.
        ShortcutChoices choices = base;
        Snapshot snapshot = s;
        Lang lang = Lang::en;
        c.edit(choices, snapshot, lang);
        EXPECT_EQ(Step::key(choices, snapshot, lang) != key, c.reloads) << c.what;
    }

    ShortcutChoices entry{.entry = true};
    // The unset picks are resolved before they enter the key, so it names both bots. The 12
    // characters take in the separator, which shows that the list ends there.
    EXPECT_EQ(Step::key(entry, s, Lang::en).substr(0, 12), "entry:b1,b2|");
}

// Five things must hold together: a target, a preview for the current inputs, that preview
// present, no failure, and no making under way.
TEST(ShortcutStepRules, MakingNeedsATargetAndACurrentPreviewWithoutBlockingProblems)
{
    const ShortcutPreview fine;
    ShortcutPreview blocked;
    // The last field of a problem tells whether it blocks. One blocking problem is enough here,
    // while the advice in the next preview leaves making allowed.
    blocked.problems = {{"bad-start", "x", false}, {"in-use", "y", true}};
    ShortcutPreview advised;
    advised.problems = {{"bad-start", "x", false}};
    struct Case {
        bool target;
        bool current;
        std::optional<ShortcutPreview> preview;
        bool failed;
        // Busy alone stops a new attempt; after Done or Failed the button can be pressed again.
        ButtonPhase::Phase phase;
        bool can;
    } cases[] = {
        {true, true, fine, false, ButtonPhase::Idle, true},
        {true, true, advised, false, ButtonPhase::Idle, true},
        {true, true, fine, false, ButtonPhase::Failed, true},
        {true, true, fine, false, ButtonPhase::Done, true},
        {true, true, fine, false, ButtonPhase::Busy, false},
        {false, true, fine, false, ButtonPhase::Idle, false},
        {true, false, fine, false, ButtonPhase::Idle, false},
        {true, true, std::nullopt, false, ButtonPhase::Idle, false},
        {true, true, blocked, false, ButtonPhase::Idle, false},
        {true, true, fine, true, ButtonPhase::Idle, false},
    };
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(Step::canMake(c.target, c.current, c.preview, c.failed, c.phase), c.can) << "row " << row++;
}

TEST(ShortcutStepRules, TitlesHintsAndStateLabels)
{
    // The titles stand for the phases idle, busy, done and failed. While consent is still needed,
    // the first and the last both say that pressing also agrees to signing.
    EXPECT_EQ(Step::titles(false), (Step::Titles{"build", "building", "built", "retry"}));
    EXPECT_EQ(Step::titles(true), (Step::Titles{"signAndMake", "building", "built", "signAndMake"}));
    // The first argument is a consent already given, the second a way to sign. The question comes
    // up only without the former and with the latter.
    EXPECT_TRUE(Step::asksConsent(false, true));
    EXPECT_FALSE(Step::asksConsent(true, true));
    EXPECT_FALSE(Step::asksConsent(false, false)) << "nothing to consent to without a way to sign";

    EXPECT_EQ(Step::hintKey("wrong-script"), "hintScript");
    EXPECT_EQ(Step::hintKey("bad-start"), "hintStart");
    // Codes without a hint of their own fall back to the general one, even when the name resembles
    // one that has its own.
    EXPECT_EQ(Step::hintKey("search-start"), "hintOther");
    EXPECT_EQ(Step::hintKey("in-use"), "hintOther");

    TokenView t;
    // A recorded use matters for a pending token, which then reads as being tried. A retired one
    // stays retired with or without it.
    struct Case {
        TokenState state;
        bool used;
        std::string_view label;
    } cases[] = {{TokenState::active, true, "stateActive"},
                 {TokenState::retired, false, "stateRetired"},
                 {TokenState::retired, true, "stateRetired"},
                 {TokenState::pending, false, "statePending"},
                 {TokenState::pending, true, "stateTrying"}};
    for (const Case& c : cases) {
        t.state = c.state;
        t.usedAt = c.used ? std::optional<double>(1) : std::nullopt;
        EXPECT_EQ(Step::stateLabelKey(t), c.label);
    }
}

TEST(ShortcutStepRules, ADraftIsTakenOverAndChoicesFollowTheBots)
{
    Snapshot s = withBots(3);
    s.siriLang = "en-US";
    ShortcutChoices c{.bot = "b2", .picked = std::set<std::string>{"b1", "b3"}, .name = "typed"};

    // No draft: only a bot that is gone is replaced and its ticks dropped.
    EXPECT_EQ(Step::sync(c, std::nullopt, s), c);
    Snapshot fewer = s;
    // Leaves b1 alone. The chosen b2 is gone, so the first bot takes its place; of the ticks b1
    // and b3 only b1 survives, and the typed name stays.
    fewer.bots.erase(fewer.bots.begin() + 1, fewer.bots.end());
    ShortcutChoices synced = Step::sync(c, std::nullopt, fewer);
    EXPECT_EQ(synced.bot, "b1");
    EXPECT_EQ(*synced.picked, std::set<std::string>{"b1"});
    EXPECT_EQ(synced.name, "typed");
    // With no bots at all there is nothing to fall back on, and the bot becomes empty.
    EXPECT_EQ(Step::sync(c, std::nullopt, Snapshot{}).bot, "");

    // A draft without a bot keeps the page's b2, and one naming an unknown bot gets the first, b1.
    // The language en-US is the gateway's own, so it is stored as unset and goes on following the
    // gateway.
    struct Case {
        ShortcutDraft draft;
        std::string bot;
        std::optional<std::string> lang;
    } cases[] = {
        {{std::string("b3"), std::string("t1"), true, std::string("de-DE"), false}, "b3", "de-DE"},
        {{std::nullopt, std::nullopt, false, std::string("en-US"), true}, "b2", std::nullopt},
        {{std::string("gone"), std::nullopt, false, std::nullopt, true}, "b1", std::nullopt},
    };
    for (const Case& d : cases) {
        ShortcutChoices taken = Step::sync(c, d.draft, s);
        EXPECT_EQ(taken.bot, d.bot);
        EXPECT_EQ(taken.lang, d.lang);
        EXPECT_EQ(taken.entry, d.draft.entry);
        EXPECT_EQ(taken.conversation, d.draft.conversation);
        EXPECT_EQ(taken.replaces, d.draft.replaces);
        // The name was typed for the earlier choices, so a draft empties it.
        EXPECT_EQ(taken.name, "");
    }

    // The bot, the kind and the address stay for the next Shortcut. The name, language,
    // conversation mode and replacement go back to their defaults, so none of them slips into a
    // Shortcut it was not meant for.
    ShortcutChoices made = Step::afterMaking({.bot = "b2", .entry = true, .name = "n", .lang = std::string("de-DE"),
                                              .conversation = false, .url = "u", .replaces = std::string("t")});
    EXPECT_EQ(made, (ShortcutChoices{.bot = "b2", .entry = true, .url = "u"}));
}

// The presenter over the scripted host: two bots, a key, a folder for made files, no refresh
// loop (so that the only calls are the page's).
struct ShortcutPage : test::ModelFixture {
    void SetUp() override
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->bots = {test::bot("kitchen", "11"), test::bot("hall", "12")};
        script->artifacts = dir / "data" / "Shortcuts";
        make();
        // One refresh fills the snapshot, so a page finds its bots as soon as it is built.
        test::await(model->refresh());
        ModelView::instance()->attach(*model);
    }
    void TearDown() override
    {
        // The singleton outlives the test, so it has to let go of the model before the base
        // fixture is torn down.
        ModelView::instance()->detach();
        ModelFixture::TearDown();
    }
    // The first preview has ended, well or badly. This tells nothing about later ones, because the
    // earlier placeholder stays while a new preview is on its way.
    static bool settled(const ShortcutStepPresenter& page)
    {
        return !page.placeholder().isEmpty() || !page.previewError().isEmpty();
    }
};

TEST_F(ShortcutPage, AsksAtOnceThenWaitsForAPauseInTheTyping)
{
    ShortcutStepPresenter page;
    EXPECT_EQ(page.bot(), "kitchen");
    EXPECT_EQ(page.previewsAsked(), 1) << "the first preview is asked for at once";
    ASSERT_TRUE(test::spinUntil([&] { return settled(page); }));
    const QString suggested = page.placeholder();
    EXPECT_EQ(page.exchange()->count(), 2);
    EXPECT_TRUE(page.canMake());

    // Three quick edits must lead to a single question, so the count goes from 1 to 2 and not to
    // 4.
    page.setName("A");
    page.setName("As");
    page.setName("Ask");
    EXPECT_FALSE(page.canMake()) << "a stale preview makes nothing";
    EXPECT_EQ(page.placeholder(), suggested) << "the stored preview stays on show";
    // Shorter than the pause that has to pass after the last edit, so nothing may have been asked
    // yet.
    test::spinFor(100);
    EXPECT_EQ(page.previewsAsked(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return page.previewsAsked() == 2; }));
    ASSERT_TRUE(test::spinUntil([&] { return page.canMake(); }));

    // The spy starts here to count the conversation switch alone. Setting the same value again
    // must stay silent.
    QSignalSpy changed(&page, &ShortcutStepPresenter::changed);
    page.setConversation(false);
    EXPECT_EQ(changed.size(), 1) << "a choice the page shows tells of its change";
    page.setConversation(false);
    EXPECT_EQ(changed.size(), 1);
    // Longer than the wait above, so that a preview started by mistake would have time to show up
    // in the count.
    test::spinFor(250);
    EXPECT_EQ(page.previewsAsked(), 2) << "conversation mode is not part of the preview";
    EXPECT_TRUE(page.canMake());
}

TEST_F(ShortcutPage, AnAnswerForOlderInputsIsDropped)
{
    ShortcutStepPresenter page;
    ASSERT_TRUE(test::spinUntil([&] { return settled(page); }));
    // Holds the preview for "One" at its host call. The one for "Two" finishes before the release,
    // so the answers arrive in the wrong order on purpose.
    script->hold.insert("settings");
    page.setName("One");
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("settings"); }));
    page.setName("Two");
    ASSERT_TRUE(test::spinUntil([&] { return page.canMake(); }));
    EXPECT_EQ(page.placeholder(), "Two");
    script->release("settings");  // the answer for "One" comes last
    test::spinFor(50);
    EXPECT_EQ(page.placeholder(), "Two");
    EXPECT_TRUE(page.canMake());
    // The first preview, "One" and "Two": the late answer is dropped and does not cause another
    // question.
    EXPECT_EQ(page.previewsAsked(), 3);
}

TEST_F(ShortcutPage, AnEmptyTargetDropsThePreviewWithoutAskingAndKeepsAnError)
{
    ShortcutStepPresenter page;
    ASSERT_TRUE(test::spinUntil([&] { return settled(page); }));
    // An address the preview fails on, used to get an error on show.
    page.setUrl("ftp://nowhere");
    ASSERT_TRUE(test::spinUntil([&] { return !page.previewError().isEmpty(); }));
    EXPECT_EQ(page.placeholder(), "") << "a failed preview clears the stored one";
    EXPECT_FALSE(page.canMake());

    page.chooseKind(true);
    page.tick("kitchen", false);
    page.tick("hall", false);
    // Counted after the last untick. With no target left there is nothing to preview, so the count
    // must hold although the choices have changed.
    const int asked = page.previewsAsked();
    EXPECT_TRUE(page.noEntryBots());
    test::spinFor(250);
    EXPECT_EQ(page.previewsAsked(), asked);
    EXPECT_FALSE(page.previewError().isEmpty()) << "the error stays until a preview succeeds";

    page.tick("hall", true);
    // A target is back and the bad address is gone. Both are needed before a preview can succeed
    // and clear the error.
    page.setUrl("");
    ASSERT_TRUE(test::spinUntil([&] { return page.previewError().isEmpty() && page.canMake(); }));
}

TEST_F(ShortcutPage, MakesSignedResetsItsChoicesAndMovesOnAfterMade)
{
    ShortcutStepPresenter page;
    ASSERT_TRUE(test::spinUntil([&] { return page.canMake(); }));
    EXPECT_EQ(page.titleKey(), "signAndMake");
    // Submitting does nothing while consent is still to be given. Calling make() below is the
    // press that gives it.
    page.submit();
    EXPECT_EQ(page.phase(), ButtonPhase::Idle) << "Return makes nothing before the consent";

    page.setName("Ask the kitchen");
    // Conversation and language move away from their defaults here, so that the checks after
    // making can tell a real reset from values that never changed.
    page.setConversation(false);
    page.chooseLang("de-DE");
    EXPECT_EQ(page.name(), "") << "another language empties the name";
    // The name has to come after the language, since choosing a language empties it.
    page.setName("Frag die Küche");
    ASSERT_TRUE(test::spinUntil([&] { return page.canMake(); }));

    QSignalSpy built(&page, &ShortcutStepPresenter::built);
    // Holding the call keeps the page busy long enough to check the phase and to press a second
    // time.
    script->hold.insert("makeShortcut");
    page.make();
    EXPECT_EQ(page.phase(), ButtonPhase::Busy);
    EXPECT_FALSE(page.canMake());
    page.make();  // one at a time
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    script->release("makeShortcut");
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Done; }));
    // One order for two presses: the second make() was ignored while the first was under way.
    ASSERT_EQ(script->orders.size(), 1u);
    EXPECT_TRUE(script->orders[0].sign);
    EXPECT_EQ(script->orders[0].kind, ShortcutKind::ask);
    EXPECT_EQ(script->orders[0].profile.siriLang, "de-DE");
    // Making with consent also stores it, so the title turns from "signAndMake" to "build" and
    // later ones are not asked again.
    EXPECT_TRUE(model->snapshot().appleSigning);
    EXPECT_EQ(page.titleKey(), "build");
    EXPECT_EQ(page.name(), "");
    EXPECT_TRUE(page.conversation());
    EXPECT_EQ(page.langValue(), "en-US");
    // The signal does not come with Done. The page shows that phase for a while first, then
    // signals and returns to Idle; the 2000 ms are an upper limit for the wait.
    EXPECT_EQ(built.size(), 0);
    ASSERT_TRUE(built.wait(2000));
    EXPECT_EQ(page.phase(), ButtonPhase::Idle);
}

TEST_F(ShortcutPage, AFailedMakeShowsItsFailedTitleUntilPressedAgain)
{
    // Consent is already stored on the host, and the refresh brings it to the model. Without it
    // submit() would do nothing here.
    script->settings.appleSigning = true;
    test::await(model->refresh());
    ShortcutStepPresenter page;
    ASSERT_TRUE(test::spinUntil([&] { return page.canMake(); }));
    script->makeFails = "no space left";
    page.submit();
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Failed; }));
    EXPECT_EQ(page.failedKey(), "retry");
    EXPECT_TRUE(page.canMake()) << "a failed make does not disable the button";
}

TEST_F(ShortcutPage, NothingReachesAPageThatWentWhileItsWorkRan)
{
    // Held by pointer so that the page can be destroyed in the middle of its work.
    auto page = std::make_unique<ShortcutStepPresenter>();
    ASSERT_TRUE(test::spinUntil([&] { return page->canMake(); }));
    script->hold.insert("makeShortcut");
    page->make();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    page.reset();
    script->release("makeShortcut");
    // The build result lives in the model, so it shows that making ran to its end after the page
    // had gone.
    ASSERT_TRUE(test::spinUntil([&] { return model->build().has_value(); }));

    // Gone during "made", and during a preview.
    page = std::make_unique<ShortcutStepPresenter>();
    ASSERT_TRUE(test::spinUntil([&] { return page->canMake(); }));
    page->make();
    ASSERT_TRUE(test::spinUntil([&] { return page->phase() == ButtonPhase::Done; }));
    // The page is now in its Done phase with a preview waiting at the host, so two pieces of
    // unfinished work are left when it goes.
    script->hold.insert("settings");
    page->setName("Another");
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("settings"); }));
    page.reset();
    script->release("settings");
    // Spins past the time Done is shown, so that both the timer and the released answer have had
    // their turn. Nothing is checked afterwards: getting here without touching the destroyed page
    // is the test.
    test::spinFor(ShortcutStep::doneMs + 50);
}

TEST_F(ShortcutPage, ADraftIsTakenOverOnceAndCleared)
{
    model->setDraft(ShortcutDraft{std::string("hall"), std::nullopt, false, std::string("fr-FR"), false});
    // The constructor takes the draft over and clears it in the model, so a page built later does
    // not start from the same draft again.
    ShortcutStepPresenter page;
    EXPECT_EQ(page.bot(), "hall");
    EXPECT_EQ(page.langValue(), "fr-FR");
    EXPECT_FALSE(page.conversation());
    EXPECT_FALSE(model->draft());
}

} // namespace
} // namespace velmora
