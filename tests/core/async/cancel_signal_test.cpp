/*
 * Checks a cancellation signal that runs registered handlers once and ends coroutine sleeps early.
 * Handlers are registered under numbers, can be removed by number, and are used up by cancel(). A
 * waiting sleep counts as one handler, which is why tests that sleep also look at handlerCount().
 * A sleep yields true when its time has passed and false when the signal ended it. The tests drive
 * an io_context on their own thread, and where a race matters the cancel comes from a second
 * thread.
 */
#include "core/async/cancel_signal.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/async/wait_time.hpp"
#include "support/elapsed.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::Clock;
using test::msSince;

namespace {

} // namespace

TEST(CancelSignal, NumbersHandlersFromOneAndNeverReusesThem)
{
    CancelSignal signal;
    int runs1 = 0, runs2 = 0, runs3 = 0;
    EXPECT_EQ(signal.onCancel([&] { ++runs1; }), 1);
    EXPECT_EQ(signal.onCancel([&] { ++runs2; }), 2);
    // Number 1 is free from here on, yet the next registration gets 3: a stale number must not be
    // able to remove somebody else's handler.
    signal.remove(1);
    EXPECT_EQ(signal.onCancel([&] { ++runs3; }), 3);

    // A number never given out, or one already removed, is ignored. Handlers 2 and 3 stay, hence
    // the count of 2.
    signal.remove(-1);
    signal.remove(1);
    signal.remove(42);
    EXPECT_EQ(signal.handlerCount(), 2u);

    signal.cancel();
    // The first cancel has used up the handlers, so this one finds nothing to run and both
    // counters stay at 1.
    signal.cancel();
    EXPECT_TRUE(signal.isCancelled());
    EXPECT_EQ(runs1, 0);
    EXPECT_EQ(runs2, 1);
    EXPECT_EQ(runs3, 1);
    EXPECT_EQ(signal.handlerCount(), 0u);

    int late = 0;
    // On a cancelled signal the handler runs inside onCancel and is not stored; -1 tells the
    // caller that there is nothing to remove later.
    EXPECT_EQ(signal.onCancel([&] { ++late; }), -1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(signal.handlerCount(), 0u);
}

TEST(CancelSignal, HandlerMayUseItsOwnSignalWhileRunning)
{
    CancelSignal signal;
    std::int64_t self = 0;
    bool sawCancelled = false;
    int nested = 0;
    self = signal.onCancel([&] {
        // remove() waits for a handler that another thread is running. Called from inside the
        // handler it must not wait, or it would wait for itself forever.
        signal.remove(self);
        sawCancelled = signal.isCancelled();
        // The outer cancel() is still busy, but the signal already counts as cancelled, so the
        // nested handler runs at once instead of being queued.
        EXPECT_EQ(signal.onCancel([&] { ++nested; }), -1);
        signal.cancel();
    });
    signal.cancel();
    EXPECT_TRUE(sawCancelled);
    EXPECT_EQ(nested, 1);
}

TEST(CancelSignal, HandlerRegisteredWhileAnotherThreadCancelsRunsExactlyOnce)
{
    // Where the cancel falls among the 2000 registrations is up to the scheduler, so the race is
    // repeated with a fresh signal each time.
    for (int round = 0; round < 20; ++round) {
        CancelSignal signal;
        constexpr int count = 2000;
        // Atomics can be neither copied nor moved, so the vector gets its full size here and never
        // grows.
        std::vector<std::atomic<int>> runs(count);
        std::thread registrar([&] {
            for (int i = 0; i < count; ++i)
                signal.onCancel([&runs, i] { runs[i].fetch_add(1); });
        });
        std::thread canceller([&] { signal.cancel(); });
        registrar.join();
        canceller.join();
        // With both threads joined the counts are final. A handler registered before the cancel is
        // run by cancel(), a later one by onCancel; 0 would mean one lost in between, 2 one run by
        // both.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "handler " << i << " in round " << round;
    }
}

TEST(CancelSignal, ShortAndNegativeSleepsReturnAtOnce)
{
    struct Case {
        std::int64_t ms;
        bool cancelledBefore;
        bool expected;
    };
    // Being cancelled outranks the length: a sleep of 0 or -5 gives true on a live signal but
    // false on a cancelled one. The 60000 row would take a minute if the earlier cancel went
    // unnoticed.
    const Case cases[] = {
        {0, false, true}, {-5, false, true}, {0, true, false}, {-5, true, false}, {60000, true, false},
    };
    for (const auto& c : cases) {
        CancelSignal signal;
        if (c.cancelledBefore)
            signal.cancel();
        asio::io_context ctx;
        const auto start = Clock::now();
        EXPECT_EQ(runBlocking(ctx, signal.sleep(c.ms)), c.expected) << c.ms << " " << c.cancelledBefore;
        EXPECT_LT(msSince(start), 200) << c.ms;
        EXPECT_EQ(signal.handlerCount(), 0u);
    }
}

TEST(CancelSignal, CancelFromAnotherThreadEndsEverySleepAtOnce)
{
    CancelSignal signal;
    asio::io_context ctx;
    std::vector<bool> results;
    std::vector<double> elapsed;
    const auto start = Clock::now();
    // Both completions run inside ctx.run() on this thread, so the vectors need no lock although
    // the cancel comes from another one.
    for (int i = 0; i < 2; ++i)
        asio::co_spawn(ctx, signal.sleep(60000), [&](std::exception_ptr e, bool r) {
            EXPECT_FALSE(e);
            results.push_back(r);
            elapsed.push_back(msSince(start));
        });
    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        signal.cancel();
    });
    ctx.run();
    canceller.join();
    ASSERT_EQ(results.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(results[i]);
        // The lower bound proves that the sleeps really waited for the cancel at 50 ms, with some
        // slack for the clocks.
        EXPECT_GE(elapsed[i], 45);
        EXPECT_LT(elapsed[i], 1000);
    }
}

TEST(CancelSignal, HugeSleepIsPracticallyNeverNotInstant)
{
    EXPECT_EQ(WaitTime::clampMs(std::numeric_limits<std::int64_t>::max()).count(), WaitTime::maxMs);
    EXPECT_EQ(WaitTime::clampMs(std::numeric_limits<std::int64_t>::min()).count(), 0);
    // In nanoseconds this is 448,384 more than 2^64, so unsigned 64-bit arithmetic would wrap to
    // about 0.45 ms and the sleep would end almost at once. Clamping has to come before any such
    // conversion.
    EXPECT_EQ(WaitTime::clampMs(std::int64_t{18'446'744'073'710}).count(), WaitTime::maxMs);

    CancelSignal signal;
    asio::io_context ctx;
    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        signal.cancel();
    });
    const auto start = Clock::now();
    EXPECT_FALSE(runBlocking(ctx, signal.sleep(std::numeric_limits<std::int64_t>::max())));
    EXPECT_GE(msSince(start), 45);
    canceller.join();
}

TEST(CancelSignal, FullSleepReturnsTrueAndLeavesNoHandler)
{
    CancelSignal signal;
    asio::io_context ctx;
    const auto start = Clock::now();
    EXPECT_TRUE(runBlocking(ctx, signal.sleep(30)));
    EXPECT_GE(msSince(start), 29);
    EXPECT_EQ(signal.handlerCount(), 0u);
    EXPECT_FALSE(signal.isCancelled());
}

TEST(CancelSignal, CallersOwnCancellationDoesNotShortenTheSleep)
{
    CancelSignal signal;
    asio::io_context ctx;
    asio::cancellation_signal callerCancel;
    std::optional<bool> result;
    double elapsed = 0;
    const auto start = Clock::now();
    // The bound slot carries the caller's cancellation into the spawned coroutine. The emit comes
    // at 30 ms, and the sleep must still last its 300 ms and report true, since the signal itself
    // was never cancelled.
    asio::co_spawn(ctx, signal.sleep(300), asio::bind_cancellation_slot(callerCancel.slot(), [&](std::exception_ptr e, bool r) {
        EXPECT_FALSE(e);
        result = r;
        elapsed = msSince(start);
    }));
    asio::steady_timer poke(ctx, 30ms);
    // Emitting from a handler of ctx keeps it on the loop's thread, as a cancellation_signal is
    // not safe to use from two threads at once.
    poke.async_wait([&](const asio::error_code&) { callerCancel.emit(asio::cancellation_type::all); });
    ctx.run();
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_GE(elapsed, 295);
}

TEST(CancelSignal, SleepAbandonedWithItsLoopLeavesNoHandler)
{
    CancelSignal signal;
    {
        asio::io_context ctx;
        asio::co_spawn(ctx, signal.sleep(60000), [](std::exception_ptr, bool) {});
        // Long enough for the sleep to start and register its handler, far too short for it to
        // end. Destroying ctx then destroys the suspended coroutine, and that alone has to take
        // the handler back.
        ctx.run_for(20ms);
        EXPECT_EQ(signal.handlerCount(), 1u);
    }
    // The loop is gone with the wait: a handler left behind would post to it.
    EXPECT_EQ(signal.handlerCount(), 0u);
    signal.cancel();
}

TEST(CancelSignal, RemoveWaitsForAHandlerThatAnotherThreadIsRunning)
{
    CancelSignal signal;
    std::atomic<bool> entered{false}, letGo{false}, finished{false};
    const std::int64_t number = signal.onCancel([&] {
        entered = true;
        while (!letGo)
            std::this_thread::yield();
        // Keeps the handler busy after letGo, so that remove() below normally finds it still
        // running.
        std::this_thread::sleep_for(20ms);
        finished = true;
    });
    std::thread canceller([&] { signal.cancel(); });
    while (!entered)
        std::this_thread::yield();
    // Must come before remove(): the handler spins until it is set, so the other order would leave
    // the two waiting for each other.
    letGo = true;
    signal.remove(number);
    // Returning earlier would let the caller free what the handler is still using.
    EXPECT_TRUE(finished);
    canceller.join();
    // An unknown number, or one already run, does not wait.
    signal.remove(number);
    signal.remove(42);
}

TEST(CancelSignal, CancelRacingTheEndOfASleepAndItsLoopsTeardownIsClean)
{
    // The handler a cancel takes posts to the sleeper's loop; the sleep ends (zero length) and the
    // loop is destroyed meanwhile. Under AddressSanitizer a post to the dead loop is a fault.
    for (int round = 0; round < 3000; ++round) {
        auto signal = std::make_shared<CancelSignal>();
        std::atomic<bool> go{false};
        std::thread canceller([&] {
            // Holds the cancel back until the sleep is spawned, so that it falls close to the run
            // and the teardown of the loop.
            while (!go)
                std::this_thread::yield();
            signal->cancel();
        });
        std::optional<bool> result;
        {
            asio::io_context ctx;
            asio::co_spawn(ctx, signal->sleep(0), [&](std::exception_ptr, bool r) { result = r; });
            go = true;
            ctx.run();
        }
        // Joined only after ctx is gone, so cancel() may still be under way during the teardown.
        // Either side may win, so only the presence of a result is checked, not its value.
        canceller.join();
        ASSERT_TRUE(result) << "round " << round;
        EXPECT_EQ(signal->handlerCount(), 0u);
    }
}
