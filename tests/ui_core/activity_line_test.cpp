/*
 * Checks how one activity record becomes display text: a short meta line, details of several
 * lines, and notes on the outcome. Records from record() go through ActivityLine with a fixed now,
 * a table of recognisable texts and a calendar in a chosen zone, so the results depend on neither
 * the clock nor the machine's zone. Dates are checked by their structure, such as a digit, a colon
 * or a year, because their exact wording comes from ICU's locale data.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "ui/activity_line.hpp"

namespace velmora {
namespace {

// Texts that show which key and values made them.
const Tr T{Lang::en,
           {{"timings", "T {total}/{reply}"},
            {"timingTotal", "T {total}"},
            {"activityStep", "step {n}"},
            {"activityReason", "why {reason}"},
            {"outcome.answered", "Answered"},
            {"outcome.other", "Other"},
            {"outcomeStopped", "Stopped"}},
           {}};

// 2023-11-14 11:30 UTC, which is already 00:30 on the 15th in Auckland.
constexpr double now = 1699961400000.0;
// Milliseconds, the unit of the record times.
constexpr double hour = 3600000.0;
constexpr double day = 24 * hour;

// The calendar adopts the zone that createTimeZone() returns, so nothing here deletes it. ICU
// answers an unknown zone name with a GMT-like zone and no error, so the status check would not
// catch a misspelt name.
std::unique_ptr<icu::Calendar> calendarIn(const char* zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto cal = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(zone), status);
    EXPECT_TRUE(U_SUCCESS(status));
    return cal;
}

// The base record was made one hour before now, took 5000 ms and has no reply time, question or
// bot. Tests change the fields they are about.
ActivityRecord record(std::string outcome = "answered")
{
    ActivityRecord r;
    r.at = now - hour;
    r.durationMs = 5000;
    r.label = "Ask Kitchen";
    r.outcome = std::move(outcome);
    return r;
}

bool hasDigit(const std::string& s)
{
    return s.find_first_of("0123456789") != std::string::npos;
}

// One decimal is shown even when it is zero. 2345 gives 2.3, and 1050, halfway between two
// results, gives 1.1.
TEST(ActivityLine, Seconds)
{
    struct Case {
        std::int64_t ms;
        const char* text;
    } cases[] = {{2345, "2.3"}, {5000, "5.0"}, {0, "0.0"}, {3900, "3.9"}, {1050, "1.1"}, {-1500, "-1.5"},
                 {123456789, "123456.8"}};
    for (const auto& c : cases)
        EXPECT_EQ(ActivityLine::seconds(c.ms), c.text) << c.ms;
    // The process's number locale plays no part.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // The old name was copied into a string because a later setlocale() may overwrite the returned
    // text. Where the German locale is not installed the call returns null and changes nothing,
    // and the check is skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(ActivityLine::seconds(2345), "2.3");
        // The locale belongs to the whole process, so later tests would otherwise run with German
        // number formatting.
        std::setlocale(LC_NUMERIC, old.c_str());
    }
}

// The reply time joins the total when the two differ by more than 1000 ms or by more than 20 % of
// the total. In the last case 1001 ms is only about 10 % of 10000 but is over a second, so both
// appear, and 11001 is shown as 11.0.
TEST(ActivityLine, SummaryTimingRule)
{
    struct Case {
        std::int64_t durationMs;
        std::optional<std::int64_t> replyMs;
        const char* timing;
    } cases[] = {
        {5000, std::nullopt, "T 5.0"},
        {5000, 4500, "T 5.0"},          // 500 ms: neither over 1 s nor over 20 %
        {5000, 3900, "T 5.0/3.9"},      // over 1 s
        {2000, 1500, "T 2.0/1.5"},      // over 20 %
        {2000, 2500, "T 2.0/2.5"},      // the size of the difference counts, whatever its sign
        {2000, 2400, "T 2.0"},          // exactly 20 %: not over
        {5000, 6000, "T 5.0"},          // exactly 1 s and exactly 20 %: not over
        {10000, 11001, "T 10.0/11.0"},
    };
    for (const auto& c : cases) {
        ActivityRecord r = record();
        r.durationMs = c.durationMs;
        r.replyMs = c.replyMs;
        EXPECT_EQ(ActivityLine::duration(r, T), c.timing) << c.durationMs << " " << c.replyMs.value_or(-1);
        // The details give the reply time whenever there is one.
        const ActivityLine line(r, T, false, now, *calendarIn("UTC"));
        const std::string expected = c.replyMs ? "T " + ActivityLine::seconds(c.durationMs) + "/" +
                                                     ActivityLine::seconds(*c.replyMs)
                                               : "T " + ActivityLine::seconds(c.durationMs);
        // The line breaks on both sides make the timing match as a whole line. A search for "T
        // 5.0" alone would also find the start of "T 5.0/4.5".
        EXPECT_NE(line.details.find("\n" + expected + "\n"), std::string::npos) << line.details;
    }
}

TEST(ActivityLine, SummaryAndDetails)
{
    const auto utc = calendarIn("UTC");
    // The time text comes from when() itself, so this test fixes only what follows it.
    const std::string time = ActivityLine::when(now - hour, now, T.locale(), *utc);

    ActivityRecord r = record();
    // After the date the details give the label or bot name, the timing, the step, the outcome and
    // the reason, and leave out what is not there. A step needs a run and is counted from 0 in the
    // record but from 1 on screen: step 0 of run 7 shows "step 1". An outcome with no text of its
    // own in the table shows "Other".
    struct Case {
        const char* name;
        std::function<void(ActivityRecord&)> change;
        // With many bots the meta line names the bot as well. A record without botName shows its
        // botKey, and one with neither shows no name.
        bool manyBots;
        std::string metaTail;  // after the time
        std::vector<std::string> detailLines;  // after the complete date
    } cases[] = {
        {"plain", [](ActivityRecord&) {}, false, " \u00B7 T 5.0", {"T 5.0", "Answered"}},
        {"question shows the label",
         [](ActivityRecord& r) { r.question = "how warm is it"; }, false, " \u00B7 Ask Kitchen \u00B7 T 5.0",
         {"Ask Kitchen", "T 5.0", "Answered"}},
        {"one bot: name in the details only", [](ActivityRecord& r) { r.botName = "Kitchen"; r.botKey = "kitchen"; },
         false, " \u00B7 T 5.0", {"Kitchen", "T 5.0", "Answered"}},
        {"many bots: name in both", [](ActivityRecord& r) { r.botKey = "kitchen"; }, true,
         " \u00B7 kitchen \u00B7 T 5.0", {"kitchen", "T 5.0", "Answered"}},
        {"many bots, no name", [](ActivityRecord&) {}, true, " \u00B7 T 5.0", {"T 5.0", "Answered"}},
        {"first step of a run", [](ActivityRecord& r) { r.step = 0; r.run = 7; }, false, " \u00B7 T 5.0",
         {"T 5.0", "step 1", "Answered"}},
        {"step without a run", [](ActivityRecord& r) { r.step = 2; }, false, " \u00B7 T 5.0", {"T 5.0", "Answered"}},
        {"reason", [](ActivityRecord& r) { r.reason = "timeout"; r.outcome = "no-reply:upstream"; }, false,
         " \u00B7 T 5.0", {"T 5.0", "Other", "why timeout"}},
        {"empty reason", [](ActivityRecord& r) { r.reason = ""; }, false, " \u00B7 T 5.0", {"T 5.0", "Answered"}},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so no change carries over to the next.
        ActivityRecord rec = r;
        c.change(rec);
        const ActivityLine line(rec, T, c.manyBots, now, *utc);
        EXPECT_EQ(line.meta, time + c.metaTail) << c.name;
        std::vector<std::string> lines;
        // Splits at line breaks. For the last line find() gives npos, which min() turns into the
        // size; start then passes the size and the loop ends. The <= also yields an empty last
        // line after a trailing break, so a stray one would fail the comparison.
        for (std::size_t start = 0; start <= line.details.size();) {
            const auto end = std::min(line.details.find('\n', start), line.details.size());
            lines.push_back(line.details.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(hasDigit(lines[0])) << c.name;  // the complete date
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.detailLines) << c.name;
    }
}

// The two disconnect outcomes choose a note, one for a question that was sent and one for a
// question that was not, and drop the spoken text. The reason script-partial sets partial for an
// answered record with spoken text: "Half of it." gives scriptPartial, and the same record without
// spoken text gives nothing.
TEST(ActivityLine, OutcomeNotes)
{
    const auto utc = calendarIn("UTC");
    struct Case {
        const char* outcome;
        std::optional<std::string> reason;
        std::optional<std::string> spoken;
        bool showsOutcome;
        std::optional<std::string> note;
        std::optional<std::string> expectSpoken;
        std::optional<std::string> partial;
    } cases[] = {
        {"answered", std::nullopt, "It is warm.", false, std::nullopt, "It is warm.", std::nullopt},
        {"no-reply:upstream", std::nullopt, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt},
        {"no-reply:upstream:disconnect", std::nullopt, "x", true, "stoppedSent", std::nullopt, std::nullopt},
        {"not-sent:disconnect", "script-partial", "x", true, "stoppedNotSent", std::nullopt, std::nullopt},
        {"answered", "script-partial", "Half of it.", false, std::nullopt, "Half of it.", "scriptPartial"},
        {"answered", "script-partial", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ActivityRecord r = record(c.outcome);
        r.reason = c.reason;
        r.spoken = c.spoken;
        // The table is empty, so the expected values are bare names such as stoppedSent and not
        // display texts.
        const ActivityLine line(r, Tr{}, false, now, *utc);
        EXPECT_EQ(line.showsOutcome, c.showsOutcome) << c.outcome;
        EXPECT_EQ(line.note, c.note) << c.outcome;
        EXPECT_EQ(line.spoken, c.expectSpoken) << c.outcome;
        EXPECT_EQ(line.partial, c.partial) << c.outcome;
    }
}

TEST(ActivityLine, WhenByStructure)
{
    const icu::Locale en("en");
    const auto auckland = calendarIn("Pacific/Auckland");
    const auto utc = calendarIn("UTC");
    const auto has = [](const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; };

    // Earlier today: the time alone.
    const std::string today = ActivityLine::when(now - 30 * 60000.0, now, en, *auckland);
    // Thirty minutes before 00:30 is exactly midnight in Auckland, the first moment that still
    // counts as today.
    EXPECT_TRUE(hasDigit(today) && has(today, ":")) << today;
    EXPECT_FALSE(has(today, "2023")) << today;
    // One hour ago is yesterday in Auckland but today in UTC: the calendar's zone decides.
    const std::string yesterday = ActivityLine::when(now - 2 * hour, now, en, *auckland);
    // Two hours before now is 22:30 on the day before in Auckland but 09:30 on the same day in
    // UTC. Yesterday is given in words, without a digit.
    EXPECT_FALSE(hasDigit(yesterday)) << yesterday;
    EXPECT_FALSE(yesterday.empty());
    EXPECT_TRUE(has(ActivityLine::when(now - 2 * hour, now, en, *utc), ":"));
    // An earlier day of this year: month and day, no year and no time.
    const std::string thisYear = ActivityLine::when(now - 20 * day, now, en, *utc);
    // Twenty days before 14 November is 25 October 2023.
    EXPECT_TRUE(hasDigit(thisYear)) << thisYear;
    EXPECT_FALSE(has(thisYear, "2023") || has(thisYear, ":")) << thisYear;
    // Last year: the year too.
    const std::string lastYear = ActivityLine::when(now - 330 * day, now, en, *utc);
    // 330 days before 14 November 2023 is 19 December 2022. The calendar year decides, although
    // less than twelve months have passed.
    EXPECT_TRUE(has(lastYear, "2022")) << lastYear;
    EXPECT_FALSE(has(lastYear, ":")) << lastYear;
    // In another interface language the same structure holds.
    const std::string german = ActivityLine::when(now - 330 * day, now, icu::Locale("de"), *utc);
    EXPECT_TRUE(has(german, "2022")) << german;
    // The texts must differ, which shows that the locale passed in reaches the formatting.
    EXPECT_NE(german, lastYear);
}

} // namespace
} // namespace velmora
