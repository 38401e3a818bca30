#include "core/conversation/chooser_tables.hpp"

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/conversation/chooser.hpp"

namespace velmora {
namespace {

// A build held until the test lets it go, noting the thread it ran on.
struct HeldBuild {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id ranOn;

    std::function<void()> fn()
    {
        return [this] {
            ranOn = std::this_thread::get_id();
            released.wait();
        };
    }
};

TEST(ChooserTables, RequestsWaitForTheBuildWhileTheLoopRuns)
{
    asio::io_context core;
    asio::thread_pool workers(1);
    HeldBuild build;
    const auto tables = ChooserTables::start(core.get_executor(), workers.get_executor(), build.fn());

    int ticks = 0;
    std::vector<int> readyAt;
    asio::cancellation_signal hangUp;
    bool hungUp = false;
    for (int i = 0; i < 2; ++i)
        asio::co_spawn(core, [&]() -> asio::awaitable<void> {
            co_await tables->ready();
            readyAt.push_back(ticks);
        }, asio::detached);
    // A third request whose caller goes while it waits.
    asio::co_spawn(core, [&]() -> asio::awaitable<void> {
        try {
            co_await tables->ready();
        } catch (const asio::system_error& e) {
            hungUp = e.code() == asio::error::operation_aborted;
        }
    }, asio::bind_cancellation_slot(hangUp.slot(), asio::detached));
    // The loop goes on serving while the build is held; then the build is let go.
    asio::co_spawn(core, [&]() -> asio::awaitable<void> {
        asio::steady_timer tick(core);
        for (; ticks < 20; ++ticks) {
            if (ticks == 10)
                hangUp.emit(asio::cancellation_type::terminal);
            tick.expires_after(std::chrono::milliseconds(1));
            co_await tick.async_wait(asio::use_awaitable);
        }
        EXPECT_TRUE(readyAt.empty());
        EXPECT_FALSE(tables->built());
        build.release.set_value();
    }, asio::detached);
    core.run(); // returns once the build's end has come back and every request is done

    EXPECT_EQ(readyAt, (std::vector<int>{20, 20}));
    EXPECT_TRUE(hungUp);
    EXPECT_TRUE(tables->built());
    EXPECT_NE(build.ranOn, std::this_thread::get_id());
    // Once built, a request does not wait.
    runBlocking(core, tables->ready());
    workers.join();
}

TEST(ChooserTables, AFailedBuildStillEndsTheWait)
{
    asio::io_context core;
    asio::thread_pool workers(1);
    const auto tables = ChooserTables::start(core.get_executor(), workers.get_executor(),
                                             [] { throw std::runtime_error("no memory"); });
    runBlocking(core, tables->ready());
    EXPECT_TRUE(tables->built());
    workers.join();
}

TEST(ChooserTables, BuildsTheChoosersTables)
{
    asio::io_context core;
    asio::thread_pool workers(1);
    const auto tables = ChooserTables::start(core.get_executor(), workers.get_executor());
    runBlocking(core, tables->ready());
    EXPECT_TRUE(Chooser::prepared());
    const std::vector<EntryChoice> choices{{"a", "s", "小明", {}}, {"b", "t", "Nova", {}}};
    EXPECT_TRUE(Chooser::match("晓明", choices, ReplyLang::zhCN) == Chooser::Match::fuzzy(0));
    workers.join();
}

// The owner lets go of the tables at once and the core loop ends as soon as the build's end is
// back: the timer must never be destroyed on the worker after its loop is gone (a sanitizer finds
// the race; a plain build rarely does).
TEST(ChooserTables, TheLoopMayEndRightAfterTheBuildWithTheOwnerGone)
{
    // More threads than cores, so a worker is often preempted in the window.
    const unsigned runners = 4 * std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned r = 0; r < runners; ++r)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                asio::thread_pool workers(1);
                {
                    CoreLoop loop;
                    ChooserTables::start(loop.executor(), workers.get_executor(), [] {}).reset();
                } // the loop joins once the build's end has come back, then goes
                workers.join();
            }
        });
    for (auto& t : threads)
        t.join();
}

} // namespace
} // namespace velmora
