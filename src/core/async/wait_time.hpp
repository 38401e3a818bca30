#pragma once

#include <chrono>
#include <cstdint>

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

} // namespace WaitTime

} // namespace velmora
