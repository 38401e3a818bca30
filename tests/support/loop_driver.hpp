#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

namespace velmora::test {

// Runs every handler that is ready now, without waiting for a timer.
inline void drain(asio::io_context& ctx)
{
    ctx.restart();
    while (ctx.poll() > 0) {
    }
}

// Runs the loop until `done` holds or `limitMs` has passed; gives whether it held.
inline bool runUntil(asio::io_context& ctx, const std::function<bool()>& done, int limitMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    ctx.restart();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ctx.run_one_for(std::chrono::milliseconds(10));
        ctx.restart();
    }
    return true;
}

// The outcome of a coroutine started on a loop, filled in when it ends.
template <class T>
struct Spawned {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <class T>
std::shared_ptr<Spawned<T>> spawn(asio::io_context& ctx, asio::awaitable<T> work)
{
    auto out = std::make_shared<Spawned<T>>();
    asio::co_spawn(ctx, std::move(work), [out](std::exception_ptr e, T value) {
        out->done = true;
        out->error = e;
        if (!e)
            out->value.emplace(std::move(value));
    });
    return out;
}

} // namespace velmora::test
