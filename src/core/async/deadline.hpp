#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <asio/awaitable.hpp>

#include "core/error.hpp"

namespace velmora {

// Runs one operation against a timer; the first to finish decides and the caller never waits for
// the loser, which is cancelled and whose outcome is dropped.
namespace Deadline {

// The time ran out first. Callers translate it into their own message.
class Expired : public Error {
public:
    Expired() : Error("deadline expired") {}
};

namespace detail {
asio::awaitable<void> race(std::int64_t ms, asio::awaitable<void> work);

template <class T>
asio::awaitable<void> fill(asio::awaitable<T> operation, std::shared_ptr<std::optional<T>> out)
{
    out->emplace(co_await std::move(operation));
}
} // namespace detail

// Returns the operation's value, or fails with its error, with Expired after `ms` milliseconds
// (0 or below: as soon as the timer runs, unless the operation finished first; a huge value is
// clamped to "practically never"), or with asio's operation_aborted when the awaiting coroutine is
// cancelled. The operation runs as a coroutine of its own on the caller's executor (which must run a
// single thread, like the core loop) and may outlive this call: it must own what it uses.
template <class T>
asio::awaitable<T> run(std::int64_t ms, asio::awaitable<T> operation)
{
    auto out = std::make_shared<std::optional<T>>();
    co_await detail::race(ms, detail::fill(std::move(operation), out));
    co_return std::move(**out);
}

inline asio::awaitable<void> run(std::int64_t ms, asio::awaitable<void> operation)
{
    return detail::race(ms, std::move(operation));
}

} // namespace Deadline

} // namespace velmora
