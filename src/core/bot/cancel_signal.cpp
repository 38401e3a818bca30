#include "core/bot/cancel_signal.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/wait_time.hpp"

namespace velmora {

bool CancelSignal::isCancelled() const
{
    std::lock_guard guard(lock_);
    return cancelled_;
}

std::int64_t CancelSignal::onCancel(Handler handler)
{
    {
        std::lock_guard guard(lock_);
        if (!cancelled_) {
            handlers_.emplace(++next_, std::move(handler));
            return next_;
        }
    }
    handler();
    return -1;
}

void CancelSignal::remove(std::int64_t number)
{
    Handler removed;
    {
        std::lock_guard guard(lock_);
        auto it = handlers_.find(number);
        if (it == handlers_.end())
            return;
        removed = std::move(it->second);
        handlers_.erase(it);
    }
    // `removed` is released here, after the lock: its captures may touch this signal.
}

void CancelSignal::cancel()
{
    std::vector<Handler> toRun;
    {
        std::lock_guard guard(lock_);
        if (cancelled_)
            return;
        cancelled_ = true;
        toRun.reserve(handlers_.size());
        for (auto& [number, handler] : handlers_)
            toRun.push_back(std::move(handler));
        handlers_.clear();
    }
    for (auto& handler : toRun)
        handler();
}

std::size_t CancelSignal::handlerCount() const
{
    std::lock_guard guard(lock_);
    return handlers_.size();
}

asio::awaitable<bool> CancelSignal::sleep(std::int64_t ms)
{
    // The completion handler's cancellation slot is deliberately left alone: only the signal ends
    // this wait. The timer's own completion is the one place that resumes the caller, so a cancel
    // racing the expiry cannot resume it twice.
    auto initiation = [this, ms](auto handler) {
        auto executor = asio::get_associated_executor(handler);
        auto timer = std::make_shared<asio::steady_timer>(executor, WaitTime::clampMs(ms));
        std::weak_ptr<asio::steady_timer> weak = timer;
        // cancel() may come from any thread: the timer is touched only on its own executor, and the
        // handler holds it weakly so the last reference never drops on a foreign thread.
        const std::int64_t number = onCancel([executor, weak] {
            asio::post(executor, [weak] {
                if (auto t = weak.lock())
                    t->cancel();
            });
        });
        timer->async_wait([this, timer, number, handler = std::move(handler)](const asio::error_code&) mutable {
            remove(number);
            std::move(handler)(!isCancelled());
        });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(initiation,
                                                                                         asio::use_awaitable);
}

} // namespace velmora
