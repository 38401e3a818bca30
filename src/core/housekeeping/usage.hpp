#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/housekeeping/usage_state.hpp"
#include "core/store/lang.hpp"

// The pure rules of the usage ping and the release check. Times are milliseconds since 1970;
// every calendar key follows the ISO 8601 calendar in UTC, whatever the user's time zone.
namespace velmora::Usage {

using Env = std::map<std::string, std::string, std::less<>>;

// The maker's web service. Taken from VELMORA_WEB_ORIGIN when set; only an https origin is
// used, or, in tests and developer mode, plain http to this machine.
inline constexpr std::string_view defaultOrigin = "https://velmora.app";
// The maker's site, the host of defaultOrigin: the only host whose release pages are opened.
inline constexpr std::string_view siteHost = "velmora.app";
inline constexpr std::string_view originVariable = "VELMORA_WEB_ORIGIN";
inline constexpr std::string_view build = "direct";
// The processor the program was built for.
#if defined(__x86_64__)
inline constexpr std::string_view arch = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view arch = "arm64";
#else
inline constexpr std::string_view arch = "other";
#endif
// How many newest activity records the seven-day count is taken from.
inline constexpr std::size_t recentLimit = 50;

// Years 1 to 9999: the range the keys are formed in. A time outside is clamped to it.
bool inCalendarRange(double ms);
std::string day(double ms);     // "2026-03-01"
std::string month(double ms);   // "2026-03"
std::string isoWeek(double ms); // "2026-W09", of the week-based year

std::string ageBucket(std::int64_t days);
std::string use7dBucket(std::int64_t count);

// DO_NOT_TRACK or VELMORA_NO_USAGE set to exactly "1".
bool forcedOff(const Env& env);
// The process's own environment.
Env environment();
// The origin to use, or none when the one configured must not be used.
std::optional<std::string> origin(const Env& env, bool allowLoopbackHttp);
// https with a host and nothing after it; with allowLoopbackHttp also http to 127.0.0.1, [::1] or localhost.
bool usableOrigin(std::string_view origin, bool allowLoopbackHttp);
// An https address with a host: the only kind of release link ever offered.
bool isHttpsURL(std::string_view url);

// The major number of the running kernel's release (uname), "6" for "6.1.0-18-amd64"; 0 when
// it cannot be read. Linux has no system version of its own, and the kernel's is what every
// installation has.
int osMajor();

// Answered questions in the seven days before `nowMs`; `records` are activity records (at,
// outcome), of which the caller passes the recentLimit newest.
template <class Records>
std::int64_t answered(const Records& records, double nowMs)
{
    const double cutoff = nowMs - 604800000.0;
    std::int64_t count = 0;
    for (const auto& r : records)
        if (r.at >= cutoff && r.outcome == "answered")
            ++count;
    return count;
}

// Today's ping, or none when today's was accepted already.
std::optional<UsagePing> ping(const UsageState& state, double nowMs, std::string_view app, int os, Lang lang,
                              std::int64_t answered7d);
// The state to keep once the service accepted `ping`.
UsageState accepted(const UsagePing& ping, const UsageState& state, double nowMs);
// Dot-separated numbers compared piece by piece; a piece that is not a number counts as 0.
bool isNewer(std::string_view a, std::string_view than);

} // namespace velmora::Usage
