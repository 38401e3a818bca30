#include "core/async/cancel_signal.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/loop_post.hpp"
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
        std::unique_lock guard(lock_);
        auto it = handlers_.find(number);
        if (it == handlers_.end()) {
            // Taken by a cancel() on another thread: its end is what the caller waits for. On the
            // cancelling thread itself (a handler removing itself or another) waiting would never end.
            if (firing_ != std::this_thread::get_id())
                ran_.wait(guard, [&] { return !running_.contains(number); });
            return;
        }
        removed = std::move(it->second);
        handlers_.erase(it);
    }
    // `removed` is released here, after the lock: its captures may touch this signal.
}

void CancelSignal::cancel()
{
    std::vector<std::pair<std::int64_t, Handler>> toRun;
    {
        std::lock_guard guard(lock_);
        if (cancelled_)
            return;
        cancelled_ = true;
        toRun.reserve(handlers_.size());
        for (auto& [number, handler] : handlers_) {
            running_.insert(number);
            toRun.emplace_back(number, std::move(handler));
        }
        handlers_.clear();
        if (!toRun.empty())
            firing_ = std::this_thread::get_id();
    }
    // Lets go of a handler that has run: first of its captures (they may be what a waiting remove()
    // ends next), then of the waiters.
    auto release = [this, &toRun](std::size_t i) {
        toRun[i].second = nullptr;
        std::lock_guard guard(lock_);
        running_.erase(toRun[i].first);
        if (running_.empty())
            firing_ = {};
    };
    std::size_t next = 0;
    try {
        for (; next < toRun.size(); ++next) {
            toRun[next].second();
            release(next);
            ran_.notify_all();
        }
    } catch (...) {
        // The rest will not run: nobody may wait for them.
        for (; next < toRun.size(); ++next)
            release(next);
        ran_.notify_all();
        throw;
    }
}

std::size_t CancelSignal::handlerCount() const
{
    std::lock_guard guard(lock_);
    return handlers_.size();
}

SignalHook::SignalHook(CancelSignal& signal, std::int64_t number)
    : signal_(&signal)
    , number_(number)
{
}

SignalHook::SignalHook(SignalHook&& other) noexcept
    : signal_(std::exchange(other.signal_, nullptr))
    , number_(other.number_)
{
}

SignalHook& SignalHook::operator=(SignalHook&& other) noexcept
{
    if (this != &other) {
        remove();
        signal_ = std::exchange(other.signal_, nullptr);
        number_ = other.number_;
    }
    return *this;
}

SignalHook::~SignalHook()
{
    remove();
}

void SignalHook::remove()
{
    if (auto* signal = std::exchange(signal_, nullptr))
        signal->remove(number_);
}

namespace {

// The timer's completion. Members die in reverse order: the hook before the caller's handler, which
// may own the last reference to the signal. No cancellation slot: only the signal ends the wait.
template <class Handler>
struct Wake {
    Handler handler;
    std::shared_ptr<asio::steady_timer> timer;
    CancelSignal* signal;
    SignalHook hook;

    void operator()(const asio::error_code&)
    {
        hook.remove();
        std::move(handler)(!signal->isCancelled());
    }
};

} // namespace

asio::awaitable<bool> CancelSignal::sleep(std::int64_t ms)
{
    // The timer's own completion is the one place that resumes the caller, so a cancel racing the
    // expiry cannot resume it twice.
    auto initiation = [this, ms](auto handler) {
        auto executor = asio::get_associated_executor(handler);
        auto timer = std::make_shared<asio::steady_timer>(executor, WaitTime::clampMs(ms));
        std::weak_ptr<asio::steady_timer> weak = timer;
        // cancel() may come from any thread: the timer is touched only on its own executor, and the
        // handler holds it weakly so the last reference never drops on a foreign thread.
        const std::int64_t number = onCancel([executor, weak] {
            LoopPost::post(executor, [weak] {
                if (auto t = weak.lock())
                    t->cancel();
            });
        });
        auto* t = timer.get();
        t->async_wait(Wake<decltype(handler)> { std::move(handler), std::move(timer), this, SignalHook(*this, number) });
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(bool)>(initiation,
                                                                                         asio::use_awaitable);
}

} // namespace velmora
