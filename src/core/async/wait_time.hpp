#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora {

namespace WaitTime {

// Longest wait we ever arm (about 31 years): a larger request means "practically never" and must
// neither overflow a nanosecond count nor wrap into a time in the past.
inline constexpr std::int64_t maxMs = 1'000'000'000'000;

// Milliseconds as a timer duration: below 1 waits no time, above maxMs waits maxMs.
inline std::chrono::milliseconds clampMs(std::int64_t ms)
{
    if (ms <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(ms > maxMs ? maxMs : ms);
}

// Milliseconds computed in floating point (a scripted wait times a unit), truncated toward zero and
// kept within 0..maxMs before any conversion, so no product overflows an integer (NaN waits no time).
inline std::int64_t truncMs(double ms)
{
    if (!(ms > 0))
        return 0;
    if (ms >= static_cast<double>(maxMs))
        return maxMs;
    return static_cast<std::int64_t>(ms);
}

// A clock reading or a difference of two (ms since 1970, in floating point) as whole milliseconds for
// a log field or a database column: truncated toward zero, held within the 64-bit range, NaN as 0.
inline std::int64_t wholeMs(double ms)
{
    if (std::isnan(ms))
        return 0;
    if (ms >= 9223372036854775807.0) // 2^63
        return std::numeric_limits<std::int64_t>::max();
    if (ms <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ms);
}

} // namespace WaitTime

} // namespace velmora
