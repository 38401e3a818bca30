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

} // namespace WaitTime

} // namespace velmora
