/*
 * Each wait is a steady timer in the coroutine's own frame, on that coroutine's executor, so
 * destroying the frame ends the wait and wall-clock changes do not shift it.
 */
#include "core/async/pause.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/wait_time.hpp"

namespace velmora::Pause {

asio::awaitable<void> forMs(std::int64_t ms)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, WaitTime::clampMs(ms));
    co_await timer.async_wait(asio::use_awaitable);
}

asio::awaitable<void> until(std::chrono::steady_clock::time_point when)
{
    asio::steady_timer timer(co_await asio::this_coro::executor, when);
    co_await timer.async_wait(asio::use_awaitable);
}

} // namespace velmora::Pause
