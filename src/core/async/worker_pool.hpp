#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/loop_post.hpp"

// A few threads for blocking calls (processes, host-name lookups), so that the core thread and
// the Qt main thread never block on them.
namespace velmora::WorkerPool {

inline constexpr int threadCount = 4;

// The pool; it lives until the process ends, so a call still blocked at exit holds nothing up.
asio::thread_pool& pool();

// Runs `fn` on `target` (the pool, or a strand of it for calls that must keep their order) and
// resumes the awaiting coroutine on its own executor with fn's result or exception. The awaiting
// loop counts the call as outstanding work until it is resumed. A call that has started is not
// stopped by cancelling its awaiter.
template <class T, class Executor>
asio::awaitable<T> runOn(Executor target, std::function<T()> fn)
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    auto initiate = [target, fn = std::move(fn)](auto handler) mutable {
        auto work = asio::make_work_guard(asio::get_associated_executor(handler));
        asio::post(target, [fn = std::move(fn), handler = std::move(handler), work = std::move(work)]() mutable {
            std::exception_ptr error;
            std::optional<Value> value;
            try {
                if constexpr (std::is_void_v<T>) {
                    fn();
                    value.emplace(true);
                } else {
                    value.emplace(fn());
                }
            } catch (...) {
                error = std::current_exception();
            }
            LoopPost::post(work.get_executor(), [handler = std::move(handler), error, value = std::move(value)]() mutable {
                std::move(handler)(error, std::move(value));
            });
        });
    };
    auto value = co_await asio::async_initiate<decltype(asio::use_awaitable),
                                               void(std::exception_ptr, std::optional<Value>)>(
        std::move(initiate), asio::use_awaitable);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*value);
}

// Runs `fn` on the pool; see runOn.
template <class T>
asio::awaitable<T> run(std::function<T()> fn)
{
    return runOn<T>(pool().get_executor(), std::move(fn));
}

} // namespace velmora::WorkerPool
