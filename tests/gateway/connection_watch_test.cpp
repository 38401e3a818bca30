#include "gateway/connection_watch.hpp"

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;
using Clock = ConnectionWatch::Clock;

namespace {

const Clock::time_point t0 = Clock::time_point{} + 1000h;

} // namespace

TEST(ConnectionWatch, IdleRunsUntilTheRequestArrivedWholeAndAgainOnceTheHandlerReturns)
{
    ConnectionWatch watch(10s, 70s, t0);
    EXPECT_EQ(watch.deadline(), t0 + 10s); // waiting for a request

    watch.bytesRead(t0 + 1s);
    watch.requestBegin(t0 + 1s);
    EXPECT_EQ(watch.deadline(), t0 + 11s);

    // The handler reads a body that is still arriving: silence still closes the connection.
    watch.requestHead();
    watch.bytesRead(t0 + 3s);
    EXPECT_EQ(watch.deadline(), t0 + 13s);

    // All of it is here: the answer may take as long as it takes.
    watch.requestEnd();
    EXPECT_EQ(watch.deadline(), std::nullopt);

    watch.handlerDone(t0 + 60s);
    EXPECT_EQ(watch.deadline(), t0 + 70s);
}

TEST(ConnectionWatch, RequestTimeOutCountsFromTheFirstByteWhateverArrivesMeanwhile)
{
    ConnectionWatch watch(10s, 30s, t0);
    watch.requestBegin(t0);
    for (auto t = 5s; t <= 25s; t += 5s)
        watch.bytesRead(t0 + t);
    EXPECT_EQ(watch.deadline(), t0 + 30s);
    watch.requestHead();
    watch.requestEnd();
    watch.handlerDone(t0 + 26s);
    EXPECT_EQ(watch.deadline(), t0 + 36s); // the request's limit ended with it

    // The next request starts its own clock.
    watch.requestBegin(t0 + 40s);
    EXPECT_EQ(watch.deadline(), t0 + 36s);
    watch.bytesRead(t0 + 40s);
    EXPECT_EQ(watch.deadline(), t0 + 50s);
}

TEST(ConnectionWatch, EachRequestHasItsOwnSignalAndCancelAllReachesOnlyOpenOnes)
{
    ConnectionWatch watch(10s, 70s, t0);
    const auto first = watch.requestHead();
    const auto second = watch.requestHead();
    EXPECT_NE(first, second);
    EXPECT_EQ(watch.latestSignal(), second);
    EXPECT_EQ(watch.openCount(), 2u);

    watch.responseEnd(); // the first answer went out
    EXPECT_EQ(watch.openCount(), 1u);
    watch.cancelAll();
    watch.cancelAll();
    EXPECT_FALSE(first->isCancelled());
    EXPECT_TRUE(second->isCancelled());

    watch.responseEnd();
    watch.responseEnd(); // nothing left: no effect
    EXPECT_EQ(watch.openCount(), 0u);
}
