/*
 * Tests the texts, marks and suggested actions of the home page, together with the ordering and
 * status of the Shortcut list. Snapshots or gateway statuses go in and whole TileState values come
 * out, compared field by field where the text is fixed. Most cases use an empty Tr, so a tile
 * shows the key it looked up. Times are milliseconds, measured against a fixed now that is passed
 * in, which keeps the results independent of the clock.
 */
#include <gtest/gtest.h>

#include "ui/home_status.hpp"
#include "view_state_test_util.hpp"

namespace velmora {
namespace {

using test::snapshot;
using test::token;

// Texts that are their own keys make every tile's source visible.
const Tr keys{};

TEST(HomeStatus, KeyTile)
{
    auto withKey = [](CredentialSource source, AcceptedState access) {
        Snapshot s;
        s.credential = CredentialView{source, access};
        return s;
    };
    // Where the key came from matters only while it is unchecked. Once there is a result, accessOk
    // or accessRejected replaces the source text, and only a missing or rejected key offers the
    // openAccount action.
    struct Case {
        Snapshot s;
        TileState tile;
    } cases[] = {
        {Snapshot{}, {"keyNone", TileMark::problem, "openAccount", std::nullopt}},
        {withKey(CredentialSource::saved, AcceptedState::unchecked), {"keySaved", TileMark::neutral, std::nullopt, std::nullopt}},
        {withKey(CredentialSource::bdkLogin, AcceptedState::unchecked),
         {"keyDetected", TileMark::neutral, std::nullopt, std::nullopt}},
        {withKey(CredentialSource::bdkLogin, AcceptedState::ok), {"accessOk", TileMark::ok, std::nullopt, std::nullopt}},
        {withKey(CredentialSource::bdkLogin, AcceptedState::rejected),
         {"accessRejected", TileMark::problem, "openAccount", std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeStatus::key(c.s, keys), c.tile) << c.tile.value;
}

TEST(HomeStatus, ShortcutsTile)
{
    // One real text is needed here to see the count filled in for {n}; the other keys still show
    // themselves.
    const Tr tr{Lang::en, {{"shortcutsWorking", "{n} working"}}, {}};
    const auto probe = token("p", TokenState::active, {"a"}, TokenKind::probe);
    // Probes and retired tokens count as no Shortcut: two active tokens beside a probe give "2
    // working", and a probe alone gives lastNone. A missing key is reported only if a live token
    // would need it, so the retired-only case still asks the user to make one.
    struct Case {
        const char* name;
        Snapshot s;
        TileState tile;
    } cases[] = {
        {"no key, pending", snapshot(std::nullopt, {"a"}, {token("t", TokenState::pending)}),
         {"shortcutsNeedKey", TileMark::neutral, std::nullopt, std::nullopt}},
        {"no key, retired only", snapshot(std::nullopt, {"a"}, {token("t", TokenState::retired)}),
         {"lastNone", TileMark::problem, "makeOne", std::nullopt}},
        {"two active ask, one probe",
         snapshot(AcceptedState::ok, {"a"}, {token("t", TokenState::active), token("u", TokenState::active), probe}),
         {"2 working", TileMark::ok, std::nullopt, std::nullopt}},
        {"pending", snapshot(AcceptedState::ok, {"a"}, {token("t", TokenState::pending)}),
         {"statePending", TileMark::problem, "install", Page::install}},
        {"probe only", snapshot(AcceptedState::ok, {"a"}, {probe}), {"lastNone", TileMark::problem, "makeOne", std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeStatus::shortcuts(c.s, tr), c.tile) << c.name;
}

TEST(HomeStatus, OutcomeStylesAndTheLastAnswer)
{
    // Outcomes are matched exactly, including case, and those not recognised fall to warning:
    // "Answered" is styled like "busy". The tile has fewer grades than the badge, since danger and
    // warning both become a problem mark.
    struct Case {
        const char* outcome;
        BadgeStyle style;
        TileMark mark;
    } cases[] = {
        {"answered", BadgeStyle::success, TileMark::ok},
        {"end-word", BadgeStyle::neutral, TileMark::neutral},
        {"chosen", BadgeStyle::neutral, TileMark::neutral},
        {"restart", BadgeStyle::neutral, TileMark::neutral},
        {"not-sent:disconnect", BadgeStyle::neutral, TileMark::neutral},
        {"auth-failed", BadgeStyle::danger, TileMark::problem},
        {"revoked", BadgeStyle::danger, TileMark::problem},
        {"no-reply:upstream", BadgeStyle::warning, TileMark::problem},
        {"busy", BadgeStyle::warning, TileMark::problem},
        {"Answered", BadgeStyle::warning, TileMark::problem},
    };
    const double now = 1.7e12;
    auto status = [](std::optional<double> at, std::optional<std::string> outcome) {
        GatewayStatus s;
        s.running = true;
        s.lastAt = at;
        s.lastOutcome = std::move(outcome);
        return std::optional(s);
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HomeStatus::outcomeStyle(c.outcome), c.style) << c.outcome;
        const TileState tile = HomeStatus::last(status(now - 120000, c.outcome), keys, now);
        EXPECT_EQ(tile.mark, c.mark) << c.outcome;
        // The last-answer tile only informs; even a problem offers neither an action nor a page.
        EXPECT_FALSE(tile.fix || tile.page);
    }

    // A time without an outcome, an outcome without a time, and no status at all give the same
    // neutral tile.
    const TileState none{"lastNone", TileMark::neutral, std::nullopt, std::nullopt};
    EXPECT_EQ(HomeStatus::last(status(std::nullopt, "answered"), keys, now), none);
    EXPECT_EQ(HomeStatus::last(status(now, std::nullopt), keys, now), none);
    EXPECT_EQ(HomeStatus::last(std::nullopt, keys, now), none);

    // The label, a middle dot, and the time relative to now in the interface language.
    const Tr en{Lang::en, {{"outcome.answered", "Answered"}}, {}};
    const auto value = [&](double agoMs) { return HomeStatus::last(status(now - agoMs, "answered"), en, now).value; };
    // rfind with position 0 can match only at the start, so this is a prefix test; the wording of
    // the time after the dot is left open.
    EXPECT_EQ(value(120000).rfind("Answered \u00B7 ", 0), 0u);
    EXPECT_NE(value(120000).find('2'), std::string::npos);        // two minutes
    EXPECT_NE(value(3 * 3600000.0).find('3'), std::string::npos);  // three hours
    EXPECT_EQ(value(86400000.0).find_first_of("0123456789"), std::string::npos);  // a named day, no number
    const Tr de{Lang::de, {{"outcome.answered", "Beantwortet"}}, {}};
    // Removes the English label and dot, puts the German label in front of the rest and expects a
    // difference, which proves that the time is worded in German too. Both size() and substr count
    // bytes, so the multi-byte dot is cut off whole.
    EXPECT_NE(HomeStatus::last(status(now - 120000, "answered"), de, now).value,
              "Beantwortet \u00B7 " + value(120000).substr(std::string("Answered \u00B7 ").size()));
}

TEST(ShortcutList, LiveAndVisible)
{
    // Joins the one-letter ids into one string, so a single comparison checks both membership and
    // order.
    auto ids = [](const std::vector<TokenView>& tokens) {
        std::string out;
        for (const auto& t : tokens)
            out += t.id;
        return out;
    };
    TokenView used = token("U", TokenState::pending);
    used.usedAt = 3;
    TokenView built = token("F", TokenState::pending);
    built.hasFile = true;
    const std::vector<TokenView> tokens{token("A", TokenState::active), token("B", TokenState::pending),
                                        token("C", TokenState::active), token("D", TokenState::retired), used, built};
    // Active tokens come first, then pending ones, each group in reverse of the input: A, C
    // becomes CA and B, U, F becomes FUB. Retired D is dropped.
    EXPECT_EQ(ids(ShortcutList::live(tokens)), "CAFUB");
    // The visible list also leaves out B, which is pending with neither a use nor a file; U and F
    // each have one of the two.
    EXPECT_EQ(ids(ShortcutList::visible(tokens)), "CAFU");
    EXPECT_EQ(ids(ShortcutList::live({})), "");
    EXPECT_EQ(ids(ShortcutList::live({token("D", TokenState::retired)})), "");
}

TEST(ShortcutStatus, OfAndLabel)
{
    // The checks have a fixed precedence: retired beats everything, then an outdated build, then
    // pending, and only an active token asks about the key. So a pending token without a usable
    // key is still notUsedYet, and an outdated active one says needsUpdate before needsKey.
    struct Case {
        TokenState state;
        bool needsUpdate;
        bool keyUsable;
        ShortcutStatus status;
        const char* label;
    } cases[] = {
        {TokenState::retired, true, true, ShortcutStatus::retired, "stateRetired"},
        {TokenState::pending, true, true, ShortcutStatus::needsUpdate, "stateOutdated"},
        {TokenState::pending, false, false, ShortcutStatus::notUsedYet, "statePending"},
        {TokenState::active, false, true, ShortcutStatus::working, "stateActive"},
        {TokenState::active, false, false, ShortcutStatus::needsKey, "shortcutsNeedKey"},
        {TokenState::active, true, false, ShortcutStatus::needsUpdate, "stateOutdated"},
    };
    for (const auto& c : cases) {
        const ShortcutStatus status = ShortcutStatuses::of(token("t", c.state), c.needsUpdate, c.keyUsable);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ShortcutStatuses::label(status, keys), c.label);
    }
}

} // namespace
} // namespace velmora
