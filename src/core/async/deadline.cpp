#include "core/async/deadline.hpp"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/wait_time.hpp"

namespace velmora::Deadline::detail {

namespace {

// Shared by the caller's completion, the work coroutine, the timer and the caller's cancellation.
// Everything runs on one single-threaded executor, so `done` needs no lock: the first finisher decides.
template <class Handler>
struct Box : std::enable_shared_from_this<Box<Handler>> {
    explicit Box(Handler h)
        : handler(std::move(h))
        , executor(asio::get_associated_executor(*handler))
        , callerSlot(asio::get_associated_cancellation_slot(*handler))
        , timer(executor)
    {
    }

    std::optional<Handler> handler;
    asio::associated_executor_t<Handler> executor;
    asio::cancellation_slot callerSlot;
    asio::cancellation_signal workCancel;
    asio::steady_timer timer;
    bool done = false;
    bool workFinished = false;

    void finish(std::exception_ptr result)
    {
        if (done)
            return;
        done = true;
        timer.cancel();
        if (!workFinished)
            workCancel.emit(asio::cancellation_type::terminal);
        // Resume the caller from a fresh handler: finish() may be running inside the caller's own
        // cancellation handler, which must not be destroyed (slot cleared) while it runs.
        asio::post(executor, [self = this->shared_from_this(), result]() mutable {
            if (self->callerSlot.is_connected())
                self->callerSlot.clear();
            auto h = std::move(*self->handler);
            self->handler.reset();
            std::move(h)(result);
        });
    }
};

struct Initiation {
    template <class Handler>
    void operator()(Handler handler, std::int64_t ms, asio::awaitable<void> work) const
    {
        auto box = std::make_shared<Box<Handler>>(std::move(handler));
        if (box->callerSlot.is_connected()) {
            std::weak_ptr<Box<Handler>> weak = box;
            box->callerSlot.assign([weak](asio::cancellation_type) {
                if (auto b = weak.lock())
                    b->finish(std::make_exception_ptr(asio::system_error(asio::error::operation_aborted)));
            });
        }
        asio::co_spawn(box->executor, std::move(work),
                       asio::bind_cancellation_slot(box->workCancel.slot(), [box](std::exception_ptr e) {
                           box->workFinished = true;
                           box->finish(e);
                       }));
        if (box->done)
            return; // the work finished inline
        box->timer.expires_after(WaitTime::clampMs(ms));
        box->timer.async_wait([box](const asio::error_code&) {
            box->finish(std::make_exception_ptr(Expired()));
        });
    }
};

} // namespace

asio::awaitable<void> race(std::int64_t ms, asio::awaitable<void> work)
{
    // A caller that was cancelled before this point (with throw_if_cancelled off) would otherwise
    // miss the cancellation, which was emitted before the slot handler existed.
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none)
        throw asio::system_error(asio::error::operation_aborted);
    co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::exception_ptr)>(
        Initiation{}, asio::use_awaitable, ms, std::move(work));
}

} // namespace velmora::Deadline::detail
