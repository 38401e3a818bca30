/*
 * Parks each waiting coroutine's handler in a stored closure; completion posts them to their
 * executors, so none resumes inside complete() itself.
 */
#include "core/async/shared_task.hpp"

#include <memory>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

namespace velmora {

asio::awaitable<void> SharedTaskBase::untilDone()
{
    if (done_)
        co_return;
    auto initiation = [this](auto handler) {
        // std::function wants a copyable target; the coroutine's handler is move-only.
        auto held = std::make_shared<decltype(handler)>(std::move(handler));
        waiters_.push_back([held] {
            auto executor = asio::get_associated_executor(*held);
            asio::post(executor, std::move(*held));
        });
    };
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(initiation, asio::use_awaitable);
}

void SharedTaskBase::complete()
{
    // Set first, so that a later untilDone() returns at once instead of parking.
    done_ = true;
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& resume : waiters)
        resume();
}

void SharedTaskBase::abandon()
{
    // Moved out first: destroying a handler destroys its coroutine, whose destructors may reach
    // this object and must find the list empty.
    auto waiters = std::move(waiters_);
    waiters_.clear();
}

} // namespace velmora
