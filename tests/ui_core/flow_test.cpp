/*
 * Tests the rules that decide where the setup window goes and which Shortcuts it offers to
 * replace. Each test builds a Snapshot by hand, passes it to Flow functions and compares the
 * result, so no window or service takes part. Step progress feeds the start page, the landing page
 * and the set-up check, which is why one table examines them together. The later tests cover
 * address comparison, the usage question and the choice of tokens, where the order of the returned
 * list matters as well as its content.
 */
#include <gtest/gtest.h>

#include "ui/flow.hpp"
#include "view_state_test_util.hpp"

namespace velmora {
namespace {

using test::snapshot;
using test::token;

// The four steps as "done open" marks: "d" or "-", then "o" or "-".
std::string marks(const Snapshot& s)
{
    // Each step adds three characters, the last a space, so expected strings must end in a space
    // too. A finished key step with an open, unfinished bot step reads "do -o -- -- ".
    std::string out;
    for (Page step : setupSteps) {
        const StepState st = Flow::progress(s).at(step);
        out += std::string(st.done ? "d" : "-") + (st.open ? "o" : "-") + " ";
    }
    return out;
}

TEST(Flow, ProgressAndPages)
{
    const auto ok = AcceptedState::ok;
    const auto probe = token("p", TokenState::active, {"a"}, TokenKind::probe);
    const auto lab = token("l", TokenState::active, {"a"}, TokenKind::lab);
    // The start page is the first open step that is not done, or home when none is left. The
    // landing columns tell where a request for that page ends: an open step keeps it, a closed one
    // sends it back. With a bot but no Shortcut the marks are "do do -o -o ", so the window starts
    // at shortcut, yet a request for install stays at install.
    struct Case {
        const char* name;
        Snapshot s;
        const char* marks;
        Page start;
        Page landingInstall;
        Page landingShortcut;
    } cases[] = {
        {"no key", snapshot(std::nullopt, {"a"}, {token("t", TokenState::active)}), "-o -- -- -- ", Page::account,
         Page::account, Page::account},
        {"rejected key", snapshot(AcceptedState::rejected, {"a"}, {token("t", TokenState::active)}), "-o -- -- -- ",
         Page::account, Page::account, Page::account},
        {"unchecked key, no bot", snapshot(AcceptedState::unchecked), "do -o -- -- ", Page::bot, Page::bot, Page::bot},
        {"bot, no Shortcut", snapshot(ok, {"a"}), "do do -o -o ", Page::shortcut, Page::install, Page::shortcut},
        {"pending Shortcut", snapshot(ok, {"a"}, {token("t", TokenState::pending)}), "do do do -o ", Page::install,
         Page::install, Page::shortcut},
        {"active Shortcut", snapshot(ok, {"a"}, {token("t", TokenState::active)}), "do do do do ", Page::home,
         Page::install, Page::shortcut},
        {"only retired, probe and lab", snapshot(ok, {"a"}, {token("t", TokenState::retired), probe, lab}),
         "do do -o -o ", Page::shortcut, Page::install, Page::shortcut},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(marks(c.s), c.marks) << c.name;
        EXPECT_EQ(Flow::startPage(c.s), c.start) << c.name;
        EXPECT_EQ(Flow::landing(Page::install, c.s), c.landingInstall) << c.name;
        EXPECT_EQ(Flow::landing(Page::shortcut, c.s), c.landingShortcut) << c.name;
        // Set up means that all four steps are done; a pending token is not enough, because it
        // leaves install undone.
        EXPECT_EQ(Flow::isSetUp(c.s), std::string(c.marks) == "do do do do ") << c.name;
        // Pages outside the four steps stay open in every case of the table, even without a key.
        for (Page page : {Page::home, Page::settings, Page::help, Page::shortcuts}) {
            EXPECT_TRUE(Flow::canOpen(page, c.s));
            EXPECT_EQ(Flow::landing(page, c.s), page);
        }
    }

    // Every step done, then the key rejected: the later steps close and the window goes to the key.
    Snapshot s = snapshot(AcceptedState::rejected, {"a"}, {token("t", TokenState::active)});
    // The bot and the active token still exist, but without an accepted or unchecked key their
    // steps count as neither done nor open.
    EXPECT_FALSE(Flow::canOpen(Page::bot, s));
    EXPECT_TRUE(Flow::canOpen(Page::account, s));
    EXPECT_EQ(Flow::landing(Page::install, s), Page::account);
}

TEST(Flow, Next)
{
    const Snapshot noKey = snapshot(std::nullopt);
    const Snapshot key = snapshot(AcceptedState::unchecked);
    // Only the account page looks at the snapshot here: it holds the user until a key exists, and
    // an unchecked key is enough. The other steps move on even with noKey, and a page outside
    // setup returns itself.
    EXPECT_EQ(Flow::next(Page::account, noKey), Page::account);
    EXPECT_EQ(Flow::next(Page::account, key), Page::bot);
    EXPECT_EQ(Flow::next(Page::bot, noKey), Page::shortcut);
    EXPECT_EQ(Flow::next(Page::shortcut, noKey), Page::install);
    EXPECT_EQ(Flow::next(Page::install, noKey), Page::home);
    EXPECT_EQ(Flow::next(Page::help, noKey), Page::help);
    EXPECT_EQ(pageFrom("shortcuts"), Page::shortcuts);
    EXPECT_EQ(pageFrom("Home"), std::nullopt);
    EXPECT_EQ(rawValue(Page::install), "install");
}

TEST(Flow, HostPortAndOutdatedShortcuts)
{
    // The result is a normal form fit for comparison: port 08787 becomes 8787, a path is cut off,
    // an empty port disappears and IPv6 brackets stay. An address without a scheme or without a
    // host gives nullopt.
    struct HostCase {
        const char* address;
        std::optional<std::string> hostPort;
    } hosts[] = {
        {"http://studio.local:8787", "studio.local:8787"},
        {"http://studio.local:08787/x", "studio.local:8787"},
        {"http://studio.local", "studio.local"},
        {"http://studio.local:/", "studio.local"},
        {"http://[fe80::1]:8787", "[fe80::1]:8787"},
        {"http://.local:8787", ".local:8787"},
        {"http://:8787", std::nullopt},
        {"studio.local:8787", std::nullopt},
        {"no host", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : hosts)
        EXPECT_EQ(Flow::hostPort(c.address), c.hostPort) << c.address;

    Snapshot s = snapshot(AcceptedState::ok, {"a"});
    TokenView t = token("t", TokenState::active);
    EXPECT_FALSE(Flow::needsUpdate(t, s));  // never built here
    t.builtFor = "studio.local:8787";
    // This pair relies on the snapshot helper's gateway address having the host and port
    // studio.local:8787; changing that default breaks the check.
    EXPECT_FALSE(Flow::needsUpdate(t, s));
    t.builtFor = "studio.local:9000";
    EXPECT_TRUE(Flow::needsUpdate(t, s));
    t.state = TokenState::retired;
    EXPECT_FALSE(Flow::needsUpdate(t, s));
    t.state = TokenState::pending;
    // An address with no host and port cannot match what the token was built for, so a live token
    // is reported as outdated.
    s.gatewayURL = "not an address";
    EXPECT_TRUE(Flow::needsUpdate(t, s));
}

TEST(Flow, AsksUsage)
{
    // The first check is the one combination that asks. Each later one breaks a single condition:
    // the first flag, the second flag, the question already asked, or no Shortcut at all.
    Snapshot s = snapshot(AcceptedState::ok, {"a"}, {token("t", TokenState::active)});
    EXPECT_TRUE(Flow::asksUsage(s, true, false));
    EXPECT_FALSE(Flow::asksUsage(s, false, false));
    EXPECT_FALSE(Flow::asksUsage(s, true, true));
    s.usageAsked = true;
    EXPECT_FALSE(Flow::asksUsage(s, true, false));
    EXPECT_FALSE(Flow::asksUsage(snapshot(AcceptedState::ok, {"a"}), true, false));
}

// Keeps the order of the tokens, so the comparisons below also pin down the sorting.
std::vector<std::string> ids(const std::vector<TokenView>& tokens)
{
    std::vector<std::string> out;
    for (const auto& t : tokens)
        out.push_back(t.id);
    return out;
}

TEST(Flow, Replaceable)
{
    // The two overloads match differently. For one bot, a token qualifies if it contains that bot,
    // so "a" also finds AB and AD. For a list, all of the token's bots must be in the list, so {a,
    // b, c} admits AB and C but drops AD because of d. Retired tokens, probes and tokens without
    // bots stay out, and results come in reverse of the order given here.
    const Snapshot s = snapshot(AcceptedState::ok, {"a", "b", "c", "d"},
                                {token("A", TokenState::active, {"a"}), token("B", TokenState::pending, {"a"}),
                                 token("R", TokenState::retired, {"a"}), token("P", TokenState::active, {"a"}, TokenKind::probe),
                                 token("AB", TokenState::active, {"a", "b"}), token("C", TokenState::active, {"c"}),
                                 token("AD", TokenState::active, {"a", "d"}), token("E", TokenState::active, {})});
    EXPECT_EQ(ids(Flow::replaceable(s, "a")), (std::vector<std::string>{"AD", "AB", "B", "A"}));
    EXPECT_EQ(ids(Flow::replaceable(s, "z")), std::vector<std::string>{});
    const std::vector<std::string> abc{"a", "b", "c"};
    EXPECT_EQ(ids(Flow::replaceable(s, abc)), (std::vector<std::string>{"C", "AB", "B", "A"}));

    // The preferred id is returned only if replaceable would list it for the same bots; otherwise
    // nothing is preselected, and no other token is put in its place.
    EXPECT_EQ(Flow::defaultReplaces(s, "a", std::string("B")), "B");
    EXPECT_EQ(Flow::defaultReplaces(s, "a", std::nullopt), std::nullopt);
    EXPECT_EQ(Flow::defaultReplaces(s, "a", std::string("R")), std::nullopt);   // retired
    EXPECT_EQ(Flow::defaultReplaces(s, "a", std::string("C")), std::nullopt);   // another bot
    EXPECT_EQ(Flow::defaultReplaces(s, "a", std::string("nope")), std::nullopt);
    EXPECT_EQ(Flow::defaultReplaces(s, abc, std::string("C")), "C");
    EXPECT_EQ(Flow::defaultReplaces(s, abc, std::string("AD")), std::nullopt);
}

TEST(Flow, LanguageSuggestion)
{
    auto made = [](std::string id, std::string siri, TokenState state, std::vector<std::string> bots = {"a"}) {
        TokenView t = token(std::move(id), state, std::move(bots));
        t.siriLang = std::move(siri);
        return t;
    };
    // Takes the snapshot by value, so each case alters its own copy and base stays the same for
    // all of them.
    auto withBefore = [](Snapshot s, std::optional<std::string> before, std::string now = "de-DE") {
        s.siriLangBefore = std::move(before);
        s.siriLang = std::move(now);
        return s;
    };
    // These three are kept out of the base list and added later, one stage at a time, to show
    // which replacements silence a suggestion.
    TokenView usedPending = made("N2", "de-DE", TokenState::pending);
    usedPending.usedAt = 1;
    TokenView builtPending = made("N3", "de-DE", TokenState::pending, {"b"});
    builtPending.hasFile = true;
    TokenView conversation = made("N4", "de-DE", TokenState::active, {"c"});
    conversation.mode = ShortcutMode::conversation;
    const std::vector<TokenView> tokens{
        made("O1", "en-US", TokenState::active),
        made("O2", "en-US", TokenState::pending, {"b"}),
        made("O3", "en-GB", TokenState::active, {"c"}),        // a legacy English code counts as English
        made("O4", "en-US", TokenState::retired, {"a"}),
        made("O5", "en-US", TokenState::active, {"gone"}),     // its bot was removed
        made("O6", "en-US", TokenState::active, {}),
        made("O7", "fr-FR", TokenState::active),
        made("N1", "de-DE", TokenState::pending, {"a"}),       // started, never used, no file: no replacement
    };
    const Snapshot base = snapshot(AcceptedState::ok, {"a", "b", "c"}, tokens);
    // A suggestion needs a change from one known language to another, compared by language and not
    // by region: en-GB to en-US is no change. For English to German, O4 drops out as retired, O5
    // and O6 for lack of an existing bot, and O7 as French. N1 does not count as a replacement, so
    // O1 stays.
    struct Case {
        const char* name;
        Snapshot s;
        std::vector<std::string> suggested;
    } cases[] = {
        {"no earlier language", withBefore(base, std::nullopt), {}},
        {"same language", withBefore(base, "en-GB", "en-US"), {}},
        {"unknown code to English", withBefore(base, "xx-YY", "en-US"), {}},
        {"English to German", withBefore(base, "en-US"), {"O1", "O2", "O3"}},
        {"French to German", withBefore(base, "fr-FR"), {"O7"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(Flow::languageSuggestion(c.s)), c.suggested) << c.name;

    // Replacements in the new language that count: used, built, or active with the same mode and bots.
    Snapshot s = withBefore(base, "en-US");
    s.tokens.push_back(usedPending);
    s.tokens.push_back(builtPending);
    // N2 has bot a and was used, so it covers O1; N3 has bot b and a file, so it covers O2.
    // Nothing covers bot c yet, which leaves O3.
    EXPECT_EQ(ids(Flow::languageSuggestion(s)), std::vector<std::string>{"O3"});
    s.tokens.push_back(conversation);  // another mode: O3 (single) is still suggested
    EXPECT_EQ(ids(Flow::languageSuggestion(s)), std::vector<std::string>{"O3"});
    // N5 matches O3 in both mode and bots, and being active it needs neither a use nor a file to
    // count.
    s.tokens.push_back(made("N5", "de-DE", TokenState::active, {"c"}));
    EXPECT_EQ(ids(Flow::languageSuggestion(s)), std::vector<std::string>{});
}

} // namespace
} // namespace velmora
