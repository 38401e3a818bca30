/*
 * Runs awaitables against a time limit and checks which outcome reaches the caller: the
 * operation's own value or error, Deadline::Expired, or an AbortError when the caller is
 * cancelled. The helper coroutines cover an operation that stops when cancelled, one that cannot
 * be cancelled, one that is ready at once and one that throws. A Probe records how a waiting
 * operation ended; it is held by shared_ptr because a losing operation can outlive the call that
 * started it.
 */
#include "core/async/deadline.hpp"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/store/log.hpp"
#include "support/elapsed.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::Clock;
using test::msSince;

namespace {

// A type of its own, so that EXPECT_THROW notices if the operation's error arrives as anything
// else.
class Boom : public Error {
public:
    Boom() : Error("boom") {}
};

struct Probe {
    bool sawCancel = false;
    // Set once the wait is over, cancelled or not; a coroutine destroyed while suspended leaves it
    // false.
    bool finished = false;
};

// Waits `ms` and returns 7; notes whether it saw a cancellation.
asio::awaitable<int> slow(std::int64_t ms, std::shared_ptr<Probe> probe)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(ms));
    asio::error_code ec;
    // redirect_error puts an aborted wait into ec instead of throwing, so the probe is filled in
    // and 7 returned even after a cancellation.
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    probe->sawCancel = ec == asio::error::operation_aborted;
    probe->finished = true;
    co_return 7;
}

// Waits `ms` with its cancellation slot cut off: a loser that ignores being cancelled.
asio::awaitable<int> stubborn(std::int64_t ms, std::shared_ptr<Probe> probe)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(ms));
    asio::error_code ec;
    // The empty slot replaces the coroutine's own for this one wait, so an emit never reaches the
    // timer.
    co_await timer.async_wait(
        asio::bind_cancellation_slot(asio::cancellation_slot(), asio::redirect_error(asio::use_awaitable, ec)));
    probe->finished = true;
    co_return 7;
}

asio::awaitable<int> immediate()
{
    co_return 42;
}

asio::awaitable<int> failing()
{
    throw Boom();
    // Never reached, but it makes this function a coroutine: the throw then happens when it is
    // awaited, not when it is called.
    co_return 0;
}

} // namespace

TEST(Deadline, ValueBeforeTheLimitWinsAndStopsTheTimer)
{
    asio::io_context ctx;
    auto probe = std::make_shared<Probe>();
    const auto start = Clock::now();
    EXPECT_EQ(runBlocking(ctx, Deadline::run(5000, slow(20, probe))), 7);
    EXPECT_EQ(runBlocking(ctx, Deadline::run(5000, immediate())), 42);
    // runBlocking drains the loop: a timer left armed would hold it for five seconds.
    EXPECT_LT(msSince(start), 1000);
    EXPECT_FALSE(probe->sawCancel);
}

TEST(Deadline, ErrorBeforeTheLimitPassesUnchanged)
{
    asio::io_context ctx;
    EXPECT_THROW(runBlocking(ctx, Deadline::run(5000, failing())), Boom);
}

TEST(Deadline, ExpiryCancelsTheOperation)
{
    struct Case {
        std::int64_t ms;
        double atLeast;
    };
    // A limit of 0 or -5 expires at once, yet sawCancel is expected there too: the operation is
    // still started and then cancelled, not skipped.
    for (const Case c : {Case{50, 45}, Case{0, 0}, Case{-5, 0}}) {
        asio::io_context ctx;
        auto probe = std::make_shared<Probe>();
        const auto start = Clock::now();
        EXPECT_THROW(runBlocking(ctx, Deadline::run(c.ms, slow(10000, probe))), Deadline::Expired) << c.ms;
        const double elapsed = msSince(start);
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LT(elapsed, c.atLeast + 200);
        EXPECT_TRUE(probe->sawCancel);
    }
}

TEST(Deadline, HugeLimitIsPracticallyNeverNotInstant)
{
    asio::io_context ctx;
    auto probe = std::make_shared<Probe>();
    // Unclamped, this limit would overflow when converted to a clock's finer ticks and could
    // expire before the 30 ms operation.
    EXPECT_EQ(runBlocking(ctx, Deadline::run(std::numeric_limits<std::int64_t>::max(), slow(30, probe))), 7);
    EXPECT_FALSE(probe->sawCancel);
}

TEST(Deadline, LoserThatIgnoresCancellationDoesNotHoldTheCaller)
{
    asio::io_context ctx;
    auto probe = std::make_shared<Probe>();
    // Stays -1 if no expiry is caught, which fails the lower bound below.
    double returnedAfter = -1;
    const auto start = Clock::now();
    auto caller = [&]() -> asio::awaitable<void> {
        try {
            co_await Deadline::run(50, stubborn(600, probe));
            ADD_FAILURE() << "no expiry";
        } catch (const Deadline::Expired&) {
            returnedAfter = msSince(start);
        }
    };
    // Returns only when the loop has drained, at about 600 ms, so the moment of expiry has to be
    // noted inside the coroutine.
    runBlocking(ctx, caller());
    // Typically within 1 ms of the limit; the bound leaves room for a loaded machine.
    EXPECT_GE(returnedAfter, 49);
    EXPECT_LT(returnedAfter, 150);
    EXPECT_TRUE(probe->finished); // the loser ran on to its end, after the caller had moved on
}

TEST(Deadline, CancelledCallerReturnsAtOnceAndDropsTheLateValue)
{
    asio::io_context ctx;
    auto probe = std::make_shared<Probe>();
    asio::cancellation_signal callerCancel;
    std::exception_ptr error;
    double returnedAfter = -1;
    const auto start = Clock::now();
    // The cancel at 30 ms comes long before both the limit and the operation's end. The completion
    // must get the error then, and the 7 that turns up at about 600 ms has nowhere to go.
    asio::co_spawn(ctx, Deadline::run(5000, stubborn(600, probe)),
                   asio::bind_cancellation_slot(callerCancel.slot(), [&](std::exception_ptr e, int) {
                       error = e;
                       returnedAfter = msSince(start);
                   }));
    asio::steady_timer poke(ctx, 30ms);
    poke.async_wait([&](const asio::error_code&) { callerCancel.emit(asio::cancellation_type::terminal); });
    ctx.run();
    ASSERT_TRUE(error);
    EXPECT_EQ(Log::errorName(error), "AbortError");
    EXPECT_GE(returnedAfter, 29);
    EXPECT_LT(returnedAfter, 150);
    EXPECT_TRUE(probe->finished);
}

TEST(Deadline, CallerAlreadyCancelledFailsWithoutWaiting)
{
    asio::io_context ctx;
    asio::cancellation_signal callerCancel;
    auto probe = std::make_shared<Probe>();
    std::exception_ptr error;
    double ranFor = -1;
    auto caller = [&]() -> asio::awaitable<void> {
        // Without this, the next co_await after the cancellation would throw by itself, and
        // Deadline::run would never get to meet a caller already cancelled.
        co_await asio::this_coro::throw_if_cancelled(false);
        asio::steady_timer timer(co_await asio::this_coro::executor, 10s);
        asio::error_code ec;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec)); // cancelled here
        // Started after the cancelled wait, so ranFor covers Deadline::run alone and not the 10 ms
        // before the poke.
        const auto start = Clock::now();
        try {
            co_await Deadline::run(5000, slow(2000, probe));
        } catch (...) {
            error = std::current_exception();
        }
        ranFor = msSince(start);
    };
    asio::co_spawn(ctx, caller(), asio::bind_cancellation_slot(callerCancel.slot(), [](std::exception_ptr) {}));
    asio::steady_timer poke(ctx, 10ms);
    poke.async_wait([&](const asio::error_code&) { callerCancel.emit(asio::cancellation_type::terminal); });
    ctx.run();
    EXPECT_EQ(Log::errorName(error), "AbortError");
    EXPECT_LT(ranFor, 20);
}

TEST(Deadline, VoidOperation)
{
    asio::io_context ctx;
    auto probe = std::make_shared<Probe>();
    // The state comes in as parameters, which are copied into the coroutine frame and so last as
    // long as the operation does.
    auto work = [](std::int64_t ms, std::shared_ptr<Probe> p) -> asio::awaitable<void> { co_await slow(ms, p); };
    runBlocking(ctx, Deadline::run(5000, work(10, probe)));
    EXPECT_TRUE(probe->finished);
    // Gets a probe of its own, as the first one is already marked finished.
    EXPECT_THROW(runBlocking(ctx, Deadline::run(10, work(2000, std::make_shared<Probe>()))), Deadline::Expired);
}
