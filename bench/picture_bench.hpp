#pragma once

// What the picture benchmarks share: wall and processor time, and the machine's load, which the
// figures are read beside (pictures are drawn on a shared machine).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velmora::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The process's processor time, every thread's (Qt's painting helpers and workers included).
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline void printLoad()
{
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
}

} // namespace velmora::bench
