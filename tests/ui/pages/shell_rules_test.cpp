/*
 * Tests the rules the window's shell is drawn from: titles and files of pages, the direction of a
 * page change, where a finished step leads, and the sidebar and toolbar contents. The rules are
 * called directly with pages and hand-made snapshots, so no window or model is needed. Small
 * helpers build snapshots with a key, a bot or tokens, and the step rules are checked through the
 * progress that Flow derives from them.
 */
#include <gtest/gtest.h>

#include "ui/pages/shell_rules.hpp"
#include "ui/snapshot.hpp"

namespace velmora {
namespace {

using ShellRules::Marker;
using ShellRules::Row;

Snapshot withKey(AcceptedState access)
{
    Snapshot s;
    s.credential = CredentialView{CredentialSource::saved, access};
    return s;
}

// The key is accepted unless a test says otherwise, so a case can pair an existing bot with a
// rejected key.
Snapshot withBot(AcceptedState access = AcceptedState::ok)
{
    Snapshot s = withKey(access);
    s.bots.push_back(BotView{.key = "b1", .name = "Kitchen", .sessionId = "s1"});
    return s;
}

// The token belongs to "b1", the bot that withBot adds; the kind defaults to ask, so only cases
// about other kinds need to name one.
TokenView token(std::string id, TokenState state, TokenKind kind = TokenKind::ask)
{
    TokenView t;
    t.id = std::move(id);
    t.bots = {"b1"};
    t.state = state;
    t.kind = kind;
    return t;
}

// Turns pages into their raw names, keeping the order, so that a failed comparison prints readable
// text.
std::vector<std::string> names(const std::vector<Page>& pages)
{
    std::vector<std::string> out;
    for (const Page p : pages)
        out.emplace_back(rawValue(p));
    return out;
}

// Only the four setup steps have a step title, and it equals their page title; for the other pages
// the step title key is empty.
TEST(ShellRules, PageTitlesAndFiles)
{
    struct Case {
        Page page;
        std::string_view title, stepTitle, file;
    };
    const Case cases[] = {
        {Page::home, "navHome", "", "pages/HomePage.qml"},
        {Page::account, "stepAccount", "stepAccount", "pages/AccountStep.qml"},
        {Page::bot, "stepBot", "stepBot", "pages/BotStep.qml"},
        {Page::shortcut, "stepShortcut", "stepShortcut", "pages/ShortcutStep.qml"},
        {Page::install, "install", "install", "pages/InstallStep.qml"},
        {Page::shortcuts, "shortcutsTitle", "", "pages/ShortcutsPage.qml"},
        {Page::settings, "settingsTitle", "", "pages/SettingsPage.qml"},
        {Page::help, "helpTitle", "", "pages/HelpPage.qml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellRules::titleKey(c.page), c.title) << rawValue(c.page);
        EXPECT_EQ(ShellRules::stepTitleKey(c.page), c.stepTitle) << rawValue(c.page);
        EXPECT_EQ(ShellRules::pageFile(c.page), c.file) << rawValue(c.page);
    }
}

// The first argument is the page being shown next and the second the one being left. The result is
// -1 only when the new page comes earlier in the order; staying on the same page gives 1. Install
// to shortcuts is therefore 1, and shortcuts to install is -1.
TEST(ShellRules, OnlyAChangeToAnEarlierPageRunsBackwards)
{
    struct Case {
        Page landing, current;
        int dir;
    };
    const Case cases[] = {
        {Page::home, Page::settings, -1},   // settings to home
        {Page::help, Page::home, 1},        // home to help
        {Page::home, Page::home, 1},        // the page already shown
        {Page::account, Page::bot, -1},     // back a step
        {Page::install, Page::shortcut, 1}, // on a step
        {Page::shortcuts, Page::install, 1},
        {Page::install, Page::shortcuts, -1},
        {Page::settings, Page::help, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellRules::direction(c.landing, c.current), c.dir) << rawValue(c.landing) << " from "
                                                                      << rawValue(c.current);
}

// Moving between setup steps keeps the host key the same, while each of the other pages has a key
// of its own.
TEST(ShellRules, TheStepsShareOneHostKey)
{
    for (const Page step : setupSteps)
        EXPECT_EQ(ShellRules::hostKey(step), "steps");
    EXPECT_EQ(ShellRules::hostKey(Page::home), "home");
    EXPECT_EQ(ShellRules::hostKey(Page::shortcuts), "shortcuts");
    EXPECT_EQ(ShellRules::hostKey(Page::settings), "settings");
    EXPECT_EQ(ShellRules::hostKey(Page::help), "help");
}

// A step remembers the visit it was built in. It may move the window only if the window still
// shows that step in that same visit; otherwise the result is nullopt and the window is left
// alone. In the case "left and came back" the page matches again, but visit 5 is not 3, so the
// late finish is ignored.
TEST(ShellRules, AFinishedStepMovesOnOnlyFromWhereItWasBuilt)
{
    const Snapshot keyOnly = withKey(AcceptedState::ok);
    const Snapshot rejected = withKey(AcceptedState::rejected);
    const Snapshot bot = withBot();
    struct Case {
        const char* what;
        Page step;
        int builtVisit;
        Page page;
        int visit;
        const Snapshot& s;
        std::optional<Page> to;
    };
    const Case cases[] = {
        {"account, the bot step open", Page::account, 3, Page::account, 3, keyOnly, Page::bot},
        {"account, the key rejected: stays", Page::account, 3, Page::account, 3, rejected, Page::account},
        {"bot", Page::bot, 1, Page::bot, 1, bot, Page::shortcut},
        {"shortcut", Page::shortcut, 7, Page::shortcut, 7, bot, Page::install},
        {"install", Page::install, 2, Page::install, 2, bot, Page::home},
        {"the window shows another page", Page::account, 3, Page::settings, 4, keyOnly, std::nullopt},
        {"left and came back", Page::account, 3, Page::account, 5, keyOnly, std::nullopt},
        {"another step, same visit", Page::bot, 3, Page::account, 3, bot, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellRules::advance(c.step, c.builtVisit, c.page, c.visit, c.s), c.to) << c.what;
}

// A missing or rejected key locks everything after the account step, even when a bot already
// exists. A key not yet checked counts like an accepted one here, and then only the lack of a bot
// holds back the last two steps.
TEST(ShellRules, LockedStepsFollowTheKeyAndTheBots)
{
    struct Case {
        const char* what;
        Snapshot s;
        std::vector<std::string> locked;
    };
    const Case cases[] = {
        {"no key", Snapshot{}, {"bot", "shortcut", "install"}},
        {"a rejected key", withKey(AcceptedState::rejected), {"bot", "shortcut", "install"}},
        {"an unchecked key, no bot", withKey(AcceptedState::unchecked), {"shortcut", "install"}},
        {"an accepted key, no bot", withKey(AcceptedState::ok), {"shortcut", "install"}},
        {"a bot", withBot(), {}},
        {"a bot under a rejected key", withBot(AcceptedState::rejected), {"bot", "shortcut", "install"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(ShellRules::locked(Flow::progress(c.s))), c.locked) << c.what;
    // A step the progress does not name is not locked.
    EXPECT_TRUE(ShellRules::locked({{Page::account, {false, false}}}) == std::vector<Page>{Page::account});
    EXPECT_TRUE(ShellRules::locked({}).empty());
}

// A finished step shows the check mark even while it is the current one. Being current changes the
// marker only for numbered rows, and a locked step looks like an open one here, as its lock shows
// elsewhere in the row's enabled state.
TEST(ShellRules, Markers)
{
    // The first flag says the step is done, the second that it can be opened.
    const StepState done{true, true};
    const StepState open{false, true};
    const StepState locked{false, false};
    struct Case {
        const char* what;
        bool number, symbol;
        std::optional<StepState> state;
        bool current;
        Marker marker;
    };
    const Case cases[] = {
        {"an open step", true, false, open, false, Marker::number},
        {"the step shown", true, false, open, true, Marker::currentNumber},
        {"a done step", true, false, done, false, Marker::check},
        {"done wins over current", true, false, done, true, Marker::check},
        {"a locked step", true, false, locked, false, Marker::number},
        {"a step without progress", true, false, std::nullopt, true, Marker::currentNumber},
        {"a page row", false, true, std::nullopt, false, Marker::symbol},
        {"a page row shown keeps its symbol", false, true, std::nullopt, true, Marker::symbol},
        {"neither", false, false, std::nullopt, true, Marker::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellRules::marker(c.number, c.symbol, c.state, c.current), c.marker) << c.what;
}

// The snapshot has an accepted key but no bot, so the rows show all three step states at once:
// account done, bot open, shortcut and install locked.
TEST(ShellRules, SidebarRowsInOrder)
{
    Snapshot s = withKey(AcceptedState::ok);
    const auto rows = ShellRules::sidebar(s);
    std::vector<std::string> keys;
    // Headings and dividers have keys too, so the whole order can be compared as one list, with
    // the divider at index 6 and the shortcuts row at 7.
    for (const Row& r : rows)
        keys.push_back(r.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"home", "heading", "account", "bot", "shortcut", "install", "divider",
                                              "shortcuts", "settings", "help"}));
    EXPECT_EQ(rows[0], (Row{.page = Page::home, .titleKey = "navHome", .symbol = "house"}));
    EXPECT_EQ(rows[1], (Row{.kind = Row::Kind::heading, .titleKey = "navSetupGroup"}));
    EXPECT_EQ(rows[2], (Row{.page = Page::account, .titleKey = "stepAccount", .number = 1,
                            .state = StepState{true, true}}));
    EXPECT_EQ(rows[3], (Row{.page = Page::bot, .titleKey = "stepBot", .number = 2, .state = StepState{false, true}}));
    EXPECT_EQ(rows[4].number, 3);
    EXPECT_FALSE(rows[4].enabled());
    EXPECT_EQ(rows[5], (Row{.page = Page::install, .titleKey = "install", .number = 4,
                            .state = StepState{false, false}}));
    EXPECT_EQ(rows[7], (Row{.page = Page::shortcuts, .titleKey = "tabShortcuts", .symbol = "waveform", .count = 0}));
    EXPECT_EQ(rows[8], (Row{.page = Page::settings, .titleKey = "navSettings", .symbol = "gearshape"}));
    EXPECT_EQ(rows[9], (Row{.page = Page::help, .titleKey = "navHelp", .symbol = "questionmark.circle"}));
    // Only the two locked steps are disabled; rows without a step state, such as home or help,
    // count as enabled.
    for (const Row& r : rows)
        EXPECT_EQ(r.enabled(), r.page != Page::shortcut && r.page != Page::install) << r.key();
}

// Pending and active tokens are live and retired ones are not; the kind plays no part. One active
// token between two retired ones therefore gives 1.
TEST(ShellRules, TheShortcutsCountIsTheLiveOnesOfEveryKind)
{
    struct Case {
        const char* what;
        std::vector<TokenView> tokens;
        int count;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"one pending", {token("a", TokenState::pending)}, 1},
        {"retired ones are not counted",
         {token("a", TokenState::retired), token("b", TokenState::active), token("c", TokenState::retired)},
         1},
        {"probe and lab tokens count",
         {token("a", TokenState::active, TokenKind::probe), token("b", TokenState::pending, TokenKind::lab),
          token("c", TokenState::active)},
         3},
    };
    for (const Case& c : cases) {
        Snapshot s = withBot();
        s.tokens = c.tokens;
        // Index 7 is the shortcuts row, as the order test above fixes it.
        EXPECT_EQ(ShellRules::sidebar(s)[7].count, c.count) << c.what;
    }
}

TEST(ShellRules, Toolbar)
{
    // Going through allPages means a page added there must be placed on one side of this rule, or
    // the test fails if it shows the build unexpectedly.
    for (const Page page : allPages)
        EXPECT_EQ(ShellRules::showsBuild(page), page == Page::home || page == Page::shortcuts) << rawValue(page);
    EXPECT_EQ(ShellRules::appearanceSymbol(Appearance::dark), "moon");
    EXPECT_EQ(ShellRules::appearanceSymbol(Appearance::light), "sun.max");
    EXPECT_EQ(ShellRules::appearanceSymbol(Appearance::system), "circle.lefthalf.filled");
    // The order matters as well as the content: system comes first, then light, then dark, each
    // paired with the text key of its label.
    const auto items = ShellRules::appearanceItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (std::pair<Appearance, std::string_view>{Appearance::system, "themeSystem"}));
    EXPECT_EQ(items[1], (std::pair<Appearance, std::string_view>{Appearance::light, "themeLight"}));
    EXPECT_EQ(items[2], (std::pair<Appearance, std::string_view>{Appearance::dark, "themeDark"}));
}

} // namespace
} // namespace velmora
