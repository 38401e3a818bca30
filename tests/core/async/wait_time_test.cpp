/*
 * Checks how a floating-point count of milliseconds becomes a whole 64-bit one.
 */
#include "core/async/wait_time.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(WaitTime, WholeMillisecondsOfAnyReading)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    // Fractions are cut toward zero, so -250.7 gives -250, not -251. 9.3e18 is past the int64
    // maximum of about 9.22e18, where a plain cast is undefined, so it saturates.
    const struct {
        double ms;
        std::int64_t want;
    } cases[] = {
        {1700000000123.9, 1700000000123}, {4321.9, 4321}, {-0.5, 0}, {-250.7, -250},
        {9.3e18, most}, {inf, most}, {-9.3e18, least}, {-inf, least},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitTime::wholeMs(c.ms), c.want) << c.ms;
}

} // namespace
} // namespace velmora
