#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include "ui/model/bridge.hpp"

// The core-loop half of the bridge; only the files that talk to the core include it (Asio is heavy).
namespace velmora {

namespace detail {

template <class T>
asio::awaitable<void> runForMain(std::shared_ptr<CrossState<T>> st, std::function<asio::awaitable<T>()> fn)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await fn();
            st->value.emplace(true);
        } else {
            st->value.emplace(co_await fn());
        }
    } catch (...) {
        st->error = std::current_exception();
    }
    CrossState<T>::complete(std::move(st));
}

} // namespace detail

// Runs a coroutine on the core loop and resumes the awaiting main-thread task with its value or
// its error (the exception object itself, so `catch (const BdkError&)` works in model code).
// `guard` (may be null) is the object the awaiting task works for.
template <class T>
detail::CrossCall<T> onCore(QObject* guard, asio::io_context::executor_type core,
                            std::function<asio::awaitable<T>()> fn)
{
    return detail::CrossCall<T>(guard, [core, fn = std::move(fn)](std::shared_ptr<detail::CrossState<T>> st) {
        asio::co_spawn(core, detail::runForMain<T>(std::move(st), fn), asio::detached);
    });
}

// The same for a plain function that runs on the core thread without suspending.
template <class F, class T = std::invoke_result_t<F>>
detail::CrossCall<T> onCoreSync(QObject* guard, asio::io_context::executor_type core, F fn)
{
    return detail::CrossCall<T>(guard, [core, fn = std::move(fn)](std::shared_ptr<detail::CrossState<T>> st) mutable {
        asio::post(core, [fn = std::move(fn), st = std::move(st)]() mutable { detail::CrossState<T>::run(std::move(st), fn); });
    });
}

} // namespace velmora
