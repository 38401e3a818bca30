#pragma once

#include <exception>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

namespace velmora {

// The one core thread: every store and service lives on its io_context and is touched only there.
class CoreLoop {
public:
    CoreLoop();
    ~CoreLoop();
    CoreLoop(const CoreLoop&) = delete;
    CoreLoop& operator=(const CoreLoop&) = delete;

    asio::io_context& context() { return ctx_; }
    asio::io_context::executor_type executor() { return ctx_.get_executor(); }
    bool onCoreThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    // Starts a coroutine on the core thread; the future carries its value or error to another thread.
    template <class T>
    std::future<T> spawn(asio::awaitable<T> work)
    {
        return asio::co_spawn(ctx_, std::move(work), asio::use_future);
    }

    // Lets the queued work finish and joins the thread.
    void stop();

private:
    asio::io_context ctx_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard_;
    std::thread thread_;
};

// Runs one coroutine to completion on a private io_context of the calling thread (tests, one-shot tools).
template <class T>
T runBlocking(asio::io_context& ctx, asio::awaitable<T> work)
{
    std::exception_ptr error;
    std::optional<T> result;
    asio::co_spawn(ctx, std::move(work), [&](std::exception_ptr e, T value) {
        error = e;
        if (!e)
            result.emplace(std::move(value));
    });
    ctx.restart();
    ctx.run();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runBlocking(asio::io_context& ctx, asio::awaitable<void> work)
{
    std::exception_ptr error;
    asio::co_spawn(ctx, std::move(work), [&](std::exception_ptr e) { error = e; });
    ctx.restart();
    ctx.run();
    if (error)
        std::rethrow_exception(error);
}

} // namespace velmora
