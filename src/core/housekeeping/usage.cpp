/*
 * Works out the calendar keys, buckets and yes-or-no decisions behind the usage ping and the
 * release check, without touching files or the network. Day, week and month keys are formed from
 * the UTC day that dayOf returns and are compared as text with those saved in UsageState. ping()
 * builds a message from that state and the clock; once the service has taken it, accepted() gives
 * the state that holds back a second ping on the same day. The process environment enters as a map
 * from environment(), which forcedOff and origin then read.
 */
#include "core/housekeeping/usage.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <sys/utsname.h>

#include "core/text/url.hpp"

extern char** environ;

namespace velmora::Usage {

namespace {

using namespace std::chrono;

constexpr double firstMs = -62135596800000.0; // 0001-01-01T00:00:00Z
constexpr double lastMs = 253402300799999.0;  // 9999-12-31T23:59:59.999Z

// Rounds down rather than towards zero, so -1 ms falls on 1969-12-31 and not on 1970-01-01. NaN is
// replaced first, because clamping cannot bring it into range and converting it to an integer is
// undefined.
sys_days dayOf(double ms)
{
    const double clamped = std::isnan(ms) ? 0.0 : std::clamp(ms, firstMs, lastMs);
    const auto whole = static_cast<std::int64_t>(std::floor(clamped));
    return floor<days>(sys_time<milliseconds>(milliseconds(whole)));
}

// A pattern with two conversions leaves c unread, which printf permits. Clamped years have at most
// four digits, so the longest key, ten characters, fits the buffer.
std::string format(const char* pattern, int a, unsigned b, unsigned c = 0)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

// A piece of a version: an optionally signed decimal integer, else 0.
std::int64_t versionPiece(std::string_view piece)
{
    // from_chars takes a minus sign but no plus, so one plus is removed by hand. Without the
    // second test "+-5" would be read as -5.
    if (piece.starts_with('+')) {
        piece.remove_prefix(1);
        if (piece.starts_with('-'))
            return 0;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be a number: "3b" gives 0, not 3, and so does a value too large for 64
    // bits.
    if (ec != std::errc() || end != piece.data() + piece.size())
        return 0;
    return value;
}

std::vector<std::int64_t> versionPieces(std::string_view version)
{
    std::vector<std::int64_t> pieces;
    while (!version.empty()) {
        const auto dot = version.find('.');
        const std::string_view piece = version.substr(0, dot);
        // Empty pieces are dropped rather than counted as 0, so "1..2" gives the same pieces as
        // "1.2".
        if (!piece.empty())
            pieces.push_back(versionPiece(piece));
        if (dot == std::string_view::npos)
            break;
        version.remove_prefix(dot + 1);
    }
    return pieces;
}

} // namespace

bool inCalendarRange(double ms)
{
    return ms >= firstMs && ms <= lastMs;
}

std::string day(double ms)
{
    const year_month_day d{dayOf(ms)};
    return format("%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
}

std::string month(double ms)
{
    const year_month_day d{dayOf(ms)};
    return format("%04d-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()));
}

std::string isoWeek(double ms)
{
    const sys_days d = dayOf(ms);
    // The week belongs to the year of its Thursday; week 1 holds that year's first Thursday.
    const sys_days thursday = d + days(4 - static_cast<int>(weekday(d).iso_encoding()));
    const year y = year_month_day(thursday).year();
    // Friday 2027-01-01 has its Thursday on 2026-12-31, 364 days after that year's 1 January, so
    // it falls in week 364 / 7 + 1 = 53 of 2026.
    const auto week = (thursday - sys_days(y / January / 1)).count() / 7 + 1;
    return format("%04d-W%02u", static_cast<int>(y), static_cast<unsigned>(week));
}

std::string ageBucket(std::int64_t days)
{
    // A negative age, from a clock set back to before the first run, lands here too.
    if (days < 2)
        return "0-1d";
    if (days <= 7)
        return "2-7d";
    if (days <= 30)
        return "8-30d";
    if (days <= 90)
        return "31-90d";
    if (days <= 365)
        return "91-365d";
    return "1y+";
}

std::string use7dBucket(std::int64_t count)
{
    if (count <= 0)
        return "0";
    if (count <= 5)
        return "1-5";
    if (count <= 20)
        return "6-20";
    return "21+";
}

bool forcedOff(const Env& env)
{
    for (const char* name : {"DO_NOT_TRACK", "VELMORA_NO_USAGE"})
        if (const auto it = env.find(name); it != env.end() && it->second == "1")
            return true;
    return false;
}

Env environment()
{
    Env env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // Splitting at the first '=' leaves later ones in the value. If a name occurs twice,
        // emplace keeps the first entry.
        const auto eq = text.find('=');
        if (eq != std::string_view::npos)
            env.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
    return env;
}

bool usableOrigin(std::string_view origin, bool allowLoopbackHttp)
{
    const auto u = Url::split(origin);
    // Scheme and host only: request paths are appended as they are.
    if (!u || u->host.empty() || u->userInfo || !u->path.empty() || u->query || u->fragment)
        return false;
    if (u->scheme == "https")
        return true;
    return allowLoopbackHttp && u->scheme == "http" &&
           (u->host == "127.0.0.1" || u->host == "[::1]" || u->host == "localhost");
}

std::optional<std::string> origin(const Env& env, bool allowLoopbackHttp)
{
    const auto it = env.find(originVariable);
    // A variable set to an empty string counts as not set. One holding an unusable origin gives
    // none below instead of falling back to the default.
    std::string chosen = it != env.end() && !it->second.empty() ? it->second : std::string(defaultOrigin);
    if (!usableOrigin(chosen, allowLoopbackHttp))
        return std::nullopt;
    return chosen;
}

// Unlike usableOrigin, this lets a path, query or fragment through, since a release link points at
// a page.
bool isHttpsURL(std::string_view url)
{
    const auto u = Url::split(url);
    return u && u->scheme == "https" && !u->host.empty() && !u->userInfo;
}

int osMajor()
{
    utsname name{};
    if (::uname(&name) != 0)
        return 0;
    int major = 0;
    // Parsing stops after the leading digits; a release that does not begin with a number leaves
    // major at 0.
    const std::string_view release = name.release;
    (void)std::from_chars(release.data(), release.data() + release.size(), major);
    return major;
}

std::optional<UsagePing> ping(const UsageState& state, double nowMs, std::string_view app, int os, Lang lang,
                              std::int64_t answered7d)
{
    const std::string today = day(nowMs);
    // Tested for equality, not order, so a clock set back to another day does not block pings
    // until that date returns.
    if (state.lastDay == today)
        return std::nullopt;
    const double firstRun = state.firstRunAt.value_or(nowMs);
    // Whole days, the fraction dropped towards zero; a clock far off still gives a count.
    const double wholeDays = std::trunc((nowMs - firstRun) / 86400000.0);
    // The limits are far inside the 64-bit range, which keeps the conversion defined even for an
    // infinite difference.
    const auto ageDays = static_cast<std::int64_t>(std::clamp(std::isnan(wholeDays) ? 0.0 : wholeDays, -1e15, 1e15));

    UsagePing p;
    p.v = 1;
    p.day = today;
    p.app = std::string(app);
    p.build = std::string(build);
    p.os = std::to_string(os);
    p.arch = std::string(arch);
    p.lang = std::string(code(lang));
    p.cohort = month(firstRun);
    p.age = ageBucket(ageDays);
    p.use7d = use7dBucket(answered7d);
    // Both flags compare with the last accepted ping, so a flag lost with a failed ping is raised
    // again by the next one in that week or month.
    p.newWeek = state.lastWeek != isoWeek(nowMs);
    p.newMonth = state.lastMonth != month(nowMs);
    p.first = !state.sentFirst;
    return p;
}

// nowMs must be the time the ping was built with. A reading taken after midnight would mark the
// new day as done although its ping was never sent.
UsageState accepted(const UsagePing& ping, const UsageState& state, double nowMs)
{
    UsageState next = state;
    next.lastDay = day(nowMs);
    next.lastWeek = isoWeek(nowMs);
    next.lastMonth = month(nowMs);
    next.sentFirst = true;
    next.lastPing = ping;
    return next;
}

bool isNewer(std::string_view a, std::string_view than)
{
    const auto x = versionPieces(a);
    const auto y = versionPieces(than);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        // The shorter version is padded with zeros, so "1.2" is not newer than "1.2.0". Pieces
        // compare as numbers: "1.10" is newer than "1.9".
        const std::int64_t p = i < x.size() ? x[i] : 0;
        const std::int64_t q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p > q;
    }
    return false;
}

} // namespace velmora::Usage
