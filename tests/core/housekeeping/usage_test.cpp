/*
 * Checks the rules behind the usage counts on fixed input: calendar keys, buckets, opt-out
 * variables, version order, web origins and the JSON form of the saved state. The table tests
 * place rows on both sides of a boundary, so a shifted limit fails on a specific row. Times are
 * doubles in milliseconds since the Unix epoch and are passed in, so the calendar and age results
 * do not depend on when the tests run. The ping test changes one state step by step, so its order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/utsname.h>

#include <nlohmann/json.hpp>

#include "core/housekeeping/usage.hpp"

namespace velmora {
namespace {

using nlohmann::json;

constexpr double hour = 3600000.0;

TEST(Usage, CalendarKeysFollowUTC)
{
    struct Case {
        double ms;
        const char* day;
        const char* month;
        const char* week;
    };
    // An ISO week belongs to the year that holds its Thursday, so its year can differ from the day
    // key in either direction: the Thursday after Tuesday 2024-12-31 is 2025-01-02, giving
    // 2025-W01. The first two rows are 22:30 and 00:30 UTC, two hours apart across a year's end.
    // The row -1 needs rounding down: truncating -1 ms to whole days would give day 0, 1970-01-01.
    const std::vector<Case> cases{
        {1735684200000, "2024-12-31", "2024-12", "2025-W01"}, // a Tuesday: week 1 of the next year
        {1735691400000, "2025-01-01", "2025-01", "2025-W01"},
        {1736121599000, "2025-01-05", "2025-01", "2025-W01"}, // Sunday 23:59:59
        {1736121600000, "2025-01-06", "2025-01", "2025-W02"}, // Monday 00:00
        {1609459200000, "2021-01-01", "2021-01", "2020-W53"}, // a Friday: the last week of 2020
        {1672574400000, "2023-01-01", "2023-01", "2022-W52"},
        {1772355907000, "2026-03-01", "2026-03", "2026-W09"},
        {0, "1970-01-01", "1970-01", "1970-W01"},
        {-1, "1969-12-31", "1969-12", "1970-W01"},
        {1e300, "9999-12-31", "9999-12", "9999-W52"}, // a damaged clock is clamped, not a crash
        {std::nan(""), "1970-01-01", "1970-01", "1970-W01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(Usage::day(c.ms), c.day);
        EXPECT_EQ(Usage::month(c.ms), c.month);
        EXPECT_EQ(Usage::isoWeek(c.ms), c.week);
    }
}

TEST(Usage, Buckets)
{
    // Both ends of each closed range are listed, so 5 and 6 must land in different buckets. A
    // negative count is treated as no use at all.
    const std::vector<std::pair<std::int64_t, const char*>> uses{
        {0, "0"}, {1, "1-5"}, {5, "1-5"}, {6, "6-20"}, {20, "6-20"}, {21, "21+"}, {-3, "0"}};
    for (const auto& [count, text] : uses)
        EXPECT_EQ(Usage::use7dBucket(count), text) << count;
    // Days 0 and 1 share the first bucket, and negative ages, as after a clock change, fall there
    // too. The last closed range ends at 365, so 366 is the first "1y+".
    const std::vector<std::pair<std::int64_t, const char*>> ages{
        {-5, "0-1d"},  {0, "0-1d"},    {1, "0-1d"},     {2, "2-7d"},     {7, "2-7d"},    {8, "8-30d"},
        {30, "8-30d"}, {31, "31-90d"}, {90, "31-90d"},  {91, "91-365d"}, {365, "91-365d"}, {366, "1y+"}};
    for (const auto& [days, text] : ages)
        EXPECT_EQ(Usage::ageBucket(days), text) << days;
}

TEST(Usage, ForcedOff)
{
    // Only the exact text "1" switches the counts off; "true", "yes", an empty value and " 1" do
    // not. Either variable is enough, so a "0" in one does not cancel a "1" in the other.
    const std::vector<std::pair<Usage::Env, bool>> cases{
        {{}, false},
        {{{"DO_NOT_TRACK", "1"}}, true},
        {{{"VELMORA_NO_USAGE", "1"}}, true},
        {{{"DO_NOT_TRACK", "0"}, {"VELMORA_NO_USAGE", "1"}}, true},
        {{{"DO_NOT_TRACK", "true"}}, false},
        {{{"DO_NOT_TRACK", "yes"}}, false},
        {{{"DO_NOT_TRACK", ""}}, false},
        {{{"VELMORA_NO_USAGE", " 1"}}, false},
    };
    // The message tests for an empty environment first, because begin() of an empty container must
    // not be dereferenced.
    for (const auto& [env, off] : cases)
        EXPECT_EQ(Usage::forcedOff(env), off) << (env.empty() ? "" : env.begin()->first + "=" + env.begin()->second);
}

TEST(Usage, IsNewer)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    // Pieces are compared as numbers, so 10 beats 9, and missing pieces count as 0, which makes
    // 1.2 and 1.2.0 equal. Empty pieces are dropped: "1..3" reads as 1.3 and beats 1.2, where
    // 1.0.3 would lose. A piece with a leading space counts as 0, while a leading plus sign is
    // accepted.
    const std::vector<Case> cases{
        {"1.10", "1.9", true},    {"1.9", "1.10", false},   {"1.2.0", "1.2", false}, {"1.2", "1.2.0", false},
        {"2.0-beta", "1.9", true}, {"1.2.3", "1.2.3", false}, {"2", "1.9.9", true},     {"1..3", "1.2", true},
        {"1. 3", "1.2", false},   {"1.+3", "1.2", true},     {"1.-3", "1.0", false},   {"", "0", false},
        {"1.99999999999999999999", "1.5", false}, // a piece beyond 64 bits counts as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(Usage::isNewer(c.a, c.b), c.newer) << c.a << " than " << c.b;
}

TEST(Usage, AnsweredInTheLastSevenDays)
{
    struct Record {
        double at;
        std::string outcome;
    };
    const double now = 1735684200000;
    const double cutoff = now - 7 * 24 * hour;
    // Three records count: the one at now, the one exactly on the cutoff and the one two hours
    // old. One millisecond before the cutoff is too old, and the outcome must match "answered" in
    // case as well.
    const std::vector<Record> records{
        {now, "answered"},        {cutoff, "answered"},   {cutoff - 1, "answered"},
        {now - hour, "timeout"},  {now - hour, "Answered"}, {now - 2 * hour, "answered"},
    };
    EXPECT_EQ(Usage::answered(records, now), 3);
    EXPECT_EQ(Usage::answered(std::vector<Record>{}, now), 0);
}

TEST(Usage, PingAges)
{
    const double first = 1735684200000;
    UsageState s;
    s.firstRunAt = first;
    // Dereferencing the result without a check relies on s.lastDay still being unset; once it
    // names the current day, ping returns nothing. The state is captured by reference, so later
    // changes to s would show here.
    const auto ageAt = [&](double now) { return Usage::ping(s, now, "1.0", 6, Lang::en, 0)->age; };
    // Age is counted in whole elapsed days: 47 h 59 min is still one day, and 48 h makes two and
    // moves to the next bucket.
    EXPECT_EQ(ageAt(first + 47 * hour + 59 * 60000), "0-1d");
    EXPECT_EQ(ageAt(first + 48 * hour), "2-7d");
    EXPECT_EQ(ageAt(first - 30 * 24 * hour), "0-1d"); // clock set back
    EXPECT_EQ(ageAt(first + 400 * 24 * hour), "1y+");
    EXPECT_EQ(Usage::ping(s, first, "1.0", 6, Lang::en, 0)->cohort, "2024-12");

    // A day whose ping was accepted sends no second one.
    s.lastDay = "2024-12-31";
    // The first run is at 22:30 UTC, so one hour later is 23:30 on the same day and matches
    // lastDay.
    EXPECT_EQ(Usage::ping(s, first + hour, "1.0", 6, Lang::en, 0), std::nullopt);
    EXPECT_TRUE(Usage::ping(s, first + 2 * hour, "1.0", 6, Lang::en, 0)); // 00:30 UTC the next day
}

TEST(Usage, Origins)
{
    struct Case {
        const char* origin;
        bool usable;
        bool usableInDeveloperMode;
    };
    // An origin is scheme, host and optional port only, so even a trailing slash is refused.
    // Developer mode adds plain http for the listed loopback hosts, not for the whole 127.x range.
    const std::vector<Case> cases{
        {"https://velmora.app", true, true},
        {"https://example.org:8443", true, true},
        {"https://velmora.app/", false, false},
        {"https://velmora.app/api", false, false},
        {"https://user@velmora.app", false, false},
        {"https://velmora.app?x", false, false},
        {"HTTPS://velmora.app", false, false},
        {"http://velmora.app", false, false},
        {"http://127.0.0.1:8080", false, true},
        {"http://[::1]:8080", false, true},
        {"http://localhost:1", false, true},
        {"http://127.0.0.2", false, false},
        {"ftp://velmora.app", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Usage::usableOrigin(c.origin, false), c.usable) << c.origin;
        EXPECT_EQ(Usage::usableOrigin(c.origin, true), c.usableInDeveloperMode) << c.origin;
    }
    EXPECT_EQ(Usage::origin({}, false), std::string(Usage::defaultOrigin));
    // An unusable override yields no origin instead of falling back to the default, so a mistyped
    // setting does not send requests to the real service.
    EXPECT_EQ(Usage::origin({{"VELMORA_WEB_ORIGIN", "http://127.0.0.1:9"}}, false), std::nullopt);
    EXPECT_EQ(Usage::origin({{"VELMORA_WEB_ORIGIN", "http://127.0.0.1:9"}}, true), "http://127.0.0.1:9");
}

TEST(Usage, OsMajorIsTheKernelsMajorNumber)
{
    utsname name{};
    ASSERT_EQ(::uname(&name), 0);
    // For a release such as "22.6.0" the text before the first dot, "22", is the expected number.
    EXPECT_EQ(std::to_string(Usage::osMajor()), std::string(name.release).substr(0, std::string(name.release).find('.')));
    EXPECT_GT(Usage::osMajor(), 0);
}

TEST(UsageState, JSON)
{
    UsageState s;
    s.firstRunAt = 1735684200000;
    s.sentFirst = true;
    s.lastDay = "2024-12-31";
    // The fields are filled by position and many are neighbouring strings, so swapped values would
    // still compile.
    s.lastPing = UsagePing{1, "2024-12-31", "1.0", "direct", "6", "x86_64", "en", "2024-12", "0-1d", "0",
                           true, true, true};
    s.latest = LatestRelease{"1.1", "https://velmora.app/r", std::string(64, 'a'), std::nullopt};
    const json j = s;
    // Unset optional values are left out of the JSON altogether, not written as null.
    EXPECT_FALSE(j.contains("checkDay"));
    EXPECT_FALSE(j["latest"].contains("notes"));
    EXPECT_EQ(j.get<UsageState>(), s);
    // Unknown keys are ignored and absent optional ones keep their defaults; sentFirst alone is
    // enough for a valid state.
    EXPECT_EQ(json::parse(R"({"sentFirst": false, "unknown": 1})").get<UsageState>(), UsageState());

    // Each entry breaks one thing in an otherwise valid document. The 1e300 time is refused on
    // reading, although the calendar functions would clamp it.
    const std::vector<std::pair<const char*, std::function<void(json&)>>> broken{
        {"no sentFirst", [](json& v) { v.erase("sentFirst"); }},
        {"a ping key missing", [](json& v) { v["lastPing"].erase("use7d"); }},
        {"a release without sha256", [](json& v) { v["latest"].erase("sha256"); }},
        {"firstRunAt far beyond any calendar", [](json& v) { v["firstRunAt"] = 1e300; }},
        {"firstRunAt as text", [](json& v) { v["firstRunAt"] = "1"; }},
        {"not an object", [](json& v) { v = json::array(); }},
    };
    for (const auto& [what, damage] : broken) {
        // A fresh copy for each case keeps one damage from hiding the next.
        json v = s;
        damage(v);
        EXPECT_ANY_THROW(v.get<UsageState>()) << what;
    }
}

} // namespace
} // namespace velmora
