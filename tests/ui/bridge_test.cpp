/*
 * Checks the bridge over which a UiTask on the main thread hands work to the core loop or to a
 * worker and gets the value or the error back. A call can name a QObject it works for, or nullptr
 * for none. Much of the code is about lifetimes: what becomes of a result when that object, or the
 * waiting task itself, is gone before it arrives. Waiting is done by spinning the event loop,
 * since results and wake-ups are delivered through it.
 */
#include "ui/model/bridge.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <QObject>
#include <QThread>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/bot/bdk_error.hpp"
#include "support/elapsed.hpp"
#include "ui/model/on_core.hpp"
#include "ui/qt_wait.hpp"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Waits on the executor that runs the coroutine, so the core thread stays free for other work
// meanwhile.
asio::awaitable<void> coreWait(std::chrono::milliseconds ms)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, ms);
    co_await timer.async_wait(asio::use_awaitable);
}

// Sets a flag when the frame that holds it is destroyed.
struct FrameMark {
    // Shared with the test, which reads it after the frame is gone.
    std::shared_ptr<bool> gone;
    ~FrameMark() { *gone = true; }
};

struct BridgeTest : ::testing::Test {
    CoreLoop core;
    // Set while the fixture is constructed, which happens on the thread that runs the test body.
    QThread* mainThread = QThread::currentThread();
};

TEST_F(BridgeTest, CoreCallsGiveTheirValueAndTheirErrorOnTheMainThread)
{
    // Kept in a local on purpose: the captures live in the lambda object and not in the
    // coroutine's frame, so the lambda must outlive the task it starts.
    auto task = [&]() -> UiTask<int> {
        std::thread::id ran;
        const int n = co_await onCore<int>(nullptr, core.executor(), [&]() -> asio::awaitable<int> {
            ran = std::this_thread::get_id();
            // Makes the core coroutine suspend, so the value comes later and not straight from the
            // first run.
            co_await coreWait(5ms);
            co_return 42;
        });
        EXPECT_TRUE(core.onCoreThread() == false);
        EXPECT_EQ(QThread::currentThread(), mainThread);
        EXPECT_NE(ran, std::this_thread::get_id());
        try {
            co_await onCore<void>(nullptr, core.executor(), []() -> asio::awaitable<void> {
                throw BdkError("refused", BdkError::Kind::auth, 401);
                // Never reached, but without it the lambda would be a plain function and throw
                // when called, not when awaited.
                co_return;
            });
            ADD_FAILURE() << "no error";
        } catch (const BdkError& e) {
            EXPECT_EQ(e.kind(), BdkError::Kind::auth);
            EXPECT_EQ(QThread::currentThread(), mainThread);
        }
        // Takes a plain function in place of a coroutine and still runs it on the core thread.
        const auto sync = co_await onCoreSync(nullptr, core.executor(), [&] { return core.onCoreThread(); });
        EXPECT_TRUE(sync);
        co_return n;
    };
    EXPECT_EQ(test::await(task()), 42);
}

TEST_F(BridgeTest, WorkerCallsRunOffTheMainThread)
{
    auto task = [&]() -> UiTask<bool> {
        const bool offMain = co_await onWorker(nullptr, [&] { return QThread::currentThread() != mainThread; });
        EXPECT_EQ(QThread::currentThread(), mainThread);
        try {
            // The catch names the exact type, so an error must cross from the worker without
            // turning into a general one.
            co_await onWorker(nullptr, [] { throw std::out_of_range("x"); });
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range&) {
        }
        co_return offMain;
    };
    EXPECT_TRUE(test::await(task()));
}

TEST_F(BridgeTest, ErrorsPassThroughNestedTasks)
{
    auto inner = []() -> UiTask<int> {
        // Suspends first, so the error arrives in a resumed `inner` and has to travel through the
        // co_await in `outer`.
        co_await uiSleep(1);
        throw std::logic_error("inner");
    };
    auto outer = [&]() -> UiTask<int> { co_return co_await inner() + 1; };
    EXPECT_THROW(test::await(outer()), std::logic_error);
}

TEST_F(BridgeTest, SleepRunsItsTimeUnlessCancelled)
{
    const auto start = test::Clock::now();
    EXPECT_TRUE(test::await([]() -> UiTask<bool> { co_return co_await uiSleep(60); }()));
    // Leaves 5 ms of slack for a timer that fires a little early.
    EXPECT_GE(test::msSince(start), 55);

    CancelToken token;
    // The token is a parameter and so is copied into the frame. The lambda is a temporary that
    // dies at the end of this statement, and a capture would die with it.
    auto sleeper = [](CancelToken t) -> UiTask<bool> { co_return co_await uiSleep(60000, t); }(token);
    test::spinFor(20);
    EXPECT_FALSE(sleeper.done());
    const auto cancelledAt = test::Clock::now();
    token.cancel();
    EXPECT_FALSE(sleeper.done()) << "the wake-up is queued, never run inside cancel()";
    EXPECT_FALSE(test::await(std::move(sleeper)));
    EXPECT_LT(test::msSince(cancelledAt), 5000);

    // Already cancelled: no wait at all.
    EXPECT_FALSE(test::await([](CancelToken t) -> UiTask<bool> { co_return co_await uiSleep(60000, t); }(token)));
}

TEST_F(BridgeTest, AResultForAGoneObjectNeverResumesItsTaskAndFreesTheDetachedFrame)
{
    auto guard = std::make_unique<QObject>();
    auto resumed = std::make_shared<bool>(false);
    auto gone = std::make_shared<bool>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    // Everything goes in as a parameter, because the task is detached and outlives this lambda.
    spawn([](QObject* g, asio::io_context::executor_type ex, std::shared_ptr<bool> r, std::shared_ptr<bool> gn,
             std::shared_ptr<std::atomic<bool>> s) -> UiTask<void> {
        FrameMark mark{gn};
        co_await onCore<void>(g, ex, [s]() -> asio::awaitable<void> {
            *s = true;
            co_await coreWait(50ms);
        });
        *r = true;
    }(guard.get(), core.executor(), resumed, gone, started));
    // The call must be under way on the core before the object dies; the 50 ms wait there leaves
    // time for it.
    ASSERT_TRUE(test::spinUntil([&] { return started->load(); }));
    guard.reset();
    // The task is never resumed, yet its frame has to be destroyed, or each dropped result would
    // leak one.
    ASSERT_TRUE(test::spinUntil([&] { return *gone; }));
    EXPECT_FALSE(*resumed);
}

TEST_F(BridgeTest, AnOwnedTaskDestroyedWhileWaitingIsNotTouchedByTheLateResult)
{
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    auto gone = std::make_shared<bool>(false);
    {
        auto task = [](asio::io_context::executor_type ex, std::shared_ptr<std::atomic<bool>> a,
                       std::shared_ptr<bool> gn) -> UiTask<int> {
            FrameMark mark{gn};
            co_return co_await onCore<int>(nullptr, ex, [a]() -> asio::awaitable<int> {
                co_await coreWait(30ms);
                *a = true;
                co_return 1;
            });
        }(core.executor(), arrived, gone);
        EXPECT_FALSE(task.done());
    }
    // Destroying the owner frees the frame at once, while the core coroutine still runs. The
    // result is then due for a frame that no longer exists.
    EXPECT_TRUE(*gone);
    ASSERT_TRUE(test::spinUntil([&] { return arrived->load(); }));
    test::spinFor(30);  // the queued resumption finds the frame gone and does nothing
}

// A result value that counts being destroyed off the main thread (a moved-from one counts nothing).
struct ThreadMark {
    std::shared_ptr<std::atomic<int>> offMain;
    std::thread::id main;
    ThreadMark(std::shared_ptr<std::atomic<int>> counter, std::thread::id mainId)
        : offMain(std::move(counter)), main(mainId)
    {
    }
    // Moving empties the other's pointer, so a value passed from hand to hand is counted at most
    // once, where its last holder dies. Declaring this also rules out copies.
    ThreadMark(ThreadMark&& other) noexcept : offMain(std::move(other.offMain)), main(other.main) {}
    ThreadMark& operator=(ThreadMark&&) = delete;
    ~ThreadMark()
    {
        if (offMain && std::this_thread::get_id() != main)
            ++*offMain;
    }
};

// Many worker results arrive while the object their tasks work for dies: the tasks that resume do so
// only while it lives, every frame is freed, and the state the calls share is let go on the main
// thread only (run under ASan this also catches a worker touching what the main thread freed).
TEST_F(BridgeTest, WorkerResultsArrivingWhileTheirObjectDiesAreLetGoOnTheMainThread)
{
    constexpr int rounds = 60;
    constexpr int calls = 200;
    const auto mainId = std::this_thread::get_id();
    auto offMain = std::make_shared<std::atomic<int>>(0);
    // Plain integers are enough as long as frames resume and die on the main thread, which is the
    // rule under test; the counters that workers touch are atomic.
    int freed = 0;
    int lateResumes = 0;
    for (int round = 0; round < rounds; ++round) {
        auto guard = std::make_unique<QObject>();
        bool alive = true;
        auto ran = std::make_shared<std::atomic<int>>(0);
        for (int i = 0; i < calls; ++i) {
            spawn([](QObject* g, std::shared_ptr<std::atomic<int>> counter, std::thread::id id,
                     std::shared_ptr<std::atomic<int>> started, int* f, bool* live, int* late) -> UiTask<void> {
                // Counts the frame as freed whether the task ran to its end or was dropped while
                // waiting.
                struct Count {
                    int* n;
                    ~Count() { ++*n; }
                } count{f};
                // The worker's function captures copies, since it may still run when the frame
                // that started it is gone.
                ThreadMark mark = co_await onWorker(g, [counter, id, started] {
                    ++*started;
                    return ThreadMark(counter, id);
                });
                if (!*live)
                    ++*late;
            }(guard.get(), offMain, mainId, ran, &freed, &alive, &lateResumes));
        }
        // Let about half of the results in, then end the object with the rest on their way.
        ASSERT_TRUE(test::spinUntil([&] { return ran->load() >= calls / 2; }));
        // The event loop does not run between these two lines, so no task can resume with the
        // object gone and the flag still true.
        guard.reset();
        alive = false;
        // The total runs over all rounds: 200 after the first, 12000 after the last. Waiting for
        // it also keeps `alive` valid, because the frames hold a pointer to this round's variable.
        ASSERT_TRUE(test::spinUntil([&] { return freed == (round + 1) * calls; }));
    }
    EXPECT_EQ(lateResumes, 0);
    // Covers the results that were never delivered as well: they too must die on the main thread.
    EXPECT_EQ(offMain->load(), 0);
}

TEST_F(BridgeTest, TaskHandlesCompareByIdentityAndCancelTheirToken)
{
    CancelToken token;
    TaskHandle a([](CancelToken t) -> UiTask<void> { co_await uiSleep(60000, t); }(token), token);
    TaskHandle copy = a;
    // Never suspends, so it is done as soon as the handle exists.
    TaskHandle b([]() -> UiTask<void> { co_return; }(), CancelToken());
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(b.done());
    EXPECT_FALSE(a.done());
    // Cancels through the copy, which shares the token with `a`. The sleeper ends when the event
    // loop delivers its wake-up, hence the wait.
    copy.cancel();
    EXPECT_TRUE(test::spinUntil([&] { return a.done(); }));
}

} // namespace
