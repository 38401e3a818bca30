#pragma once

#include <chrono>

namespace velmora::test {

using Clock = std::chrono::steady_clock;

// Milliseconds since `start` on the monotonic clock.
inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace velmora::test
