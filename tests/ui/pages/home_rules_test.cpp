/*
 * Checks the rules behind the home page as plain functions: they take snapshots, gateway status
 * and records, and return what to show. Most tests walk a table of cases, each with its input and
 * the whole expected value, so a change in one flag shows up by the case's name. Texts are
 * compared with the real English table, and times are fixed numbers, so results do not hang on the
 * clock.
 */
#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include "ui/kit/live_dot.hpp"
#include "ui/l10n.hpp"
#include "ui/pages/home_rules.hpp"
#include "ui_core/view_state_test_util.hpp"

namespace velmora {
namespace {

using test::snapshot;
using test::token;

// Loads the shipped English texts, so that expected labels can be taken from the same table as the
// results.
Tr english()
{
    return L10n::load(Lang::en, VELMORA_TEST_RESOURCES);
}

// The defaults describe a gateway that gives no cause for a notice; a case then names only what
// differs from that.
GatewayStatus running(bool awake = true, bool textHistory = true)
{
    GatewayStatus s;
    s.running = true;
    s.awake = awake;
    s.textHistory = textHistory;
    return s;
}

TEST(HomeRules, GatewayLineFollowsRunningSetUpAndFailedStarts)
{
    const Snapshot setUp = snapshot(AcceptedState::ok, {"a"}, {token("t", TokenState::active)});
    // A key and a bot but no Shortcut: setup is not finished.
    const Snapshot halfway = snapshot(AcceptedState::ok, {"a"});
    GatewayStatus stopped;
    using Line = HomeRules::StatusLine;
    // A stopped gateway never counts as set up here, even when the stores hold everything, so the
    // second gateway flag needs a running one. In the same way a failed start counts only while
    // the gateway is stopped: with a running one, startFailed changes neither the flags nor the
    // line.
    struct Case {
        const char* what;
        std::optional<GatewayStatus> status;
        const Snapshot& s;
        bool startFailed;
        HomeRules::Gateway gateway;
        Line line;
    } cases[] = {
        {"no status yet", std::nullopt, setUp, false, {false, false, false, false},
         Line{"gatewayStopped", false, false, false, "", true}},
        {"no status, a failed start", std::nullopt, halfway, true, {false, false, true, false},
         Line{"gatewayFailedShort", false, true, false, "gatewayFailed", true}},
        {"stopped, set up in the stores", stopped, setUp, false, {false, false, false, false},
         Line{"gatewayStopped", false, false, false, "", true}},
        {"stopped after a failed start", stopped, setUp, true, {false, false, true, false},
         Line{"gatewayFailedShort", false, true, false, "gatewayFailed", true}},
        {"running and set up", running(), setUp, false, {true, true, false, false},
         Line{"gatewayRunning", true, false, false, "", false}},
        {"running, an old failed start ignored", running(), setUp, true, {true, true, false, false},
         Line{"gatewayRunning", true, false, false, "", false}},
        {"running, setup unfinished", running(), halfway, true, {true, false, false, true},
         Line{"gatewayUnfinished", false, false, true, "", false}},
    };
    for (const auto& c : cases) {
        const auto g = HomeRules::gateway(c.status, c.s, c.startFailed);
        EXPECT_EQ(g, c.gateway) << c.what;
        EXPECT_EQ(HomeRules::statusLine(g), c.line) << c.what;
    }
}

TEST(HomeRules, NoticesNeedARunningGatewayExceptTheHints)
{
    using N = HomeRules::Notices;
    // The five flags stand for, in order: the usage question, not awake, the button that goes with
    // it, texts not kept, and the hints. The button needs two things at once, a gateway that is
    // not awake and a preference that is off. With the preference on, {false, true, false, false,
    // false} keeps the warning but drops the button.
    struct Case {
        const char* what;
        bool asksUsage;
        std::optional<GatewayStatus> status;
        bool keepAwakePref;
        bool hintsDone;
        N shown;
    } cases[] = {
        {"first launch, no status", false, std::nullopt, true, false, N{false, false, false, false, true}},
        {"stopped: not awake and no texts say nothing", false, GatewayStatus{}, false, true, N{}},
        {"everything at once, in order", true, running(false, false), false, false, N{true, true, true, true, true}},
        {"awake preference on but not held: no button", false, running(false, true), true, true,
         N{false, true, false, false, false}},
        {"awake and keeping texts, hints done", false, running(), false, true, N{}},
        {"texts not kept alone", false, running(true, false), true, true, N{false, false, false, true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeRules::notices(c.asksUsage, c.status, c.keepAwakePref, c.hintsDone), c.shown) << c.what;
}

TEST(HomeRules, ShortcutsTileLeadsToItsPageTheMakingStepOrTheList)
{
    const Tr T = english();
    // With no Shortcut made, the target depends on the bots: without one the bot page must come
    // first, since a Shortcut is made for a bot. A rejected key does not change the target once an
    // active Shortcut exists.
    struct Case {
        const char* what;
        Snapshot s;
        Page target;
    } cases[] = {
        {"a pending Shortcut", snapshot(AcceptedState::ok, {"a"}, {token("t", TokenState::pending)}), Page::install},
        {"none made, a bot", snapshot(AcceptedState::ok, {"a"}), Page::shortcut},
        {"none made, no bot", snapshot(AcceptedState::ok), Page::bot},
        {"working", snapshot(AcceptedState::ok, {"a"}, {token("t", TokenState::active)}), Page::shortcuts},
        {"waiting for a usable key", snapshot(AcceptedState::rejected, {"a"}, {token("t", TokenState::active)}),
         Page::shortcuts},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeRules::shortcutsTarget(HomeStatus::shortcuts(c.s, T), c.s), c.target) << c.what;
}

// A value of parts stacks them a line each, so its wrap never falls inside the time; a value of
// one part has no stacked form.
TEST(HomeRules, TileValueStacksItsPartsALineEach)
{
    // The separator is the dot with a space on both sides. Text without it, the empty one
    // included, gives an empty result, which tells the caller that there is no stacked form.
    const struct {
        const char* value;
        const char* stacked;
    } cases[] = {
        {"Answered \u00B7 2 minutes ago", "Answered\n2 minutes ago"},
        {"Beantwortet \u00B7 vor 2 Minuten", "Beantwortet\nvor 2 Minuten"},
        {"a \u00B7 b \u00B7 c", "a\nb\nc"},
        {"Key accepted", ""},
        {"a\u00B7b", ""},  // a dot inside a part is no separator
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomeRules::stackedValue(c.value), c.stacked) << c.value;
    const Tr T = english();
    GatewayStatus status;
    status.running = true;
    // Two minutes, 120000 ms, before the moment passed as now below.
    status.lastAt = 1.7e12 - 120000;
    status.lastOutcome = "answered";
    // The same rule is applied to a value built by HomeStatus, so the separator used there and the
    // one split on here cannot drift apart unnoticed.
    const TileState last = HomeStatus::last(status, T, 1.7e12);
    // The separator takes 4 bytes in UTF-8: a space, two bytes for the dot and a space. Skipping 4
    // from where it was found leaves just the time.
    EXPECT_EQ(HomeRules::stackedValue(last.value), T.outcomeLabel("answered") + "\n" +
                                                       last.value.substr(last.value.find(" \u00B7 ") + 4));
}

// A request as the activity list holds it.
ActivityRecord record(std::string outcome, std::optional<std::string> question, std::optional<std::string> spoken)
{
    ActivityRecord r;
    r.id = "00000000000000a1";
    r.at = 1.7e12;
    r.durationMs = 2000;
    r.label = "Ask Kitchen";
    r.mode = "single";
    r.botKey = "kitchen";
    r.question = std::move(question);
    r.spoken = std::move(spoken);
    r.outcome = std::move(outcome);
    return r;
}

TEST(HomeRules, ActivityRowHeaderBadgeAndBodyPerKindOfRecord)
{
    const Tr T = english();
    // The calendar takes over the time zone created for it. UTC is set explicitly so that the rows
    // do not depend on the zone of the computer running the test.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone("UTC"), T.locale(), status));
    ASSERT_TRUE(U_SUCCESS(status) && calendar);
    using Body = HomeRules::RowBody;
    // The text itself ends without a mark; the flag alone makes the header add the suffix.
    ActivityRecord cut = record("answered", "What is the longest", "A river.");
    cut.tooLong = true;
    ActivityRecord partial = record("answered", "Tell me a story", "Once upon a time");
    // The outcome stays answered and only the reason differs, so the row must look like any
    // answered one: no badge, and the spoken part as its body.
    partial.reason = "script-partial";
    struct Case {
        const char* what;
        ActivityRecord r;
        HomeRules::RowHeader header;
        HomeRules::RowBadge badge;
        Body body;
    } cases[] = {
        {"answered", record("answered", "Hello", "Hi!"), {"Hello", "", false}, {}, Body::answer},
        {"texts not kept: the Shortcut's name, muted", record("answered", std::nullopt, std::nullopt),
         {"Ask Kitchen", "", true}, {}, Body::none},
        {"a question cut at the limit", cut, {"What is the longest", " \u2026 (" + T.tooLongMark() + ")", false}, {},
         Body::answer},
        {"refused", record("refused", "Hello", std::nullopt), {"Hello", "", false},
         {true, T.outcomeLabel("refused"), BadgeStyle::danger}, Body::none},
        {"stopped before the answer: the note, not the spoken text",
         record("no-reply:disconnect", "Hello", "Half an ans"), {"Hello", "", false},
         {true, T.outcomeLabel("no-reply:disconnect"), BadgeStyle::neutral}, Body::note},
        {"a partly spoken script", partial, {"Tell me a story", "", false}, {}, Body::answer},
    };
    for (const auto& c : cases) {
        // Now is one minute after the request, whatever the record's time. The line is built once
        // and serves both the badge and the body.
        const ActivityLine line(c.r, T, false, c.r.at + 60000, *calendar);
        EXPECT_EQ(HomeRules::rowHeader(c.r, T), c.header) << c.what;
        EXPECT_EQ(HomeRules::rowBadge(c.r, line, T), c.badge) << c.what;
        EXPECT_EQ(HomeRules::rowBody(line), c.body) << c.what;
    }
}

TEST(LiveDots, ColourAndBreath)
{
    using Tone = LiveDots::Tone;
    EXPECT_EQ(LiveDots::tone(true, false), Tone::green);
    EXPECT_EQ(LiveDots::tone(true, true), Tone::green) << "live wins over failed";
    EXPECT_EQ(LiveDots::tone(false, true), Tone::red);
    EXPECT_EQ(LiveDots::tone(false, false), Tone::orange);

    // The dot pulses only when it is live, motion is not reduced and the window is visible; each
    // later row breaks one of these conditions.
    struct Case {
        bool live, reduce, windowVisible, pulses;
    } cases[] = {
        {true, false, true, true},
        {true, true, true, false},
        {true, false, false, false},
        {false, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveDots::pulses(c.live, c.reduce, c.windowVisible), c.pulses)
            << c.live << c.reduce << c.windowVisible;
}

} // namespace
} // namespace velmora
