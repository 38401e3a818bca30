#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

namespace velmora {

// The one result of a piece of work that any number of coroutines await: those that come while the
// work runs are resumed on their own executor when it ends; later ones get the result at once.
// Lives on the core thread (no lock).
class SharedTaskBase {
public:
    SharedTaskBase() = default;
    SharedTaskBase(const SharedTaskBase&) = delete;
    SharedTaskBase& operator=(const SharedTaskBase&) = delete;

    bool done() const { return done_; }
    std::size_t waiting() const { return waiters_.size(); }

    // The work will never end (its coroutine was destroyed with the loop): the waiting coroutines
    // are destroyed unresumed, while their loop still exists.
    void abandon();

protected:
    ~SharedTaskBase() = default;

    // Returns once the work has ended (at once when it already has).
    asio::awaitable<void> untilDone();
    void complete();

    std::exception_ptr error_;

private:
    bool done_ = false;
    std::vector<std::function<void()>> waiters_; // each posts one waiting coroutine's resumption
};

template <class T>
class SharedTask : public SharedTaskBase {
public:
    // A copy of the value, or the work's error.
    asio::awaitable<T> result()
    {
        co_await untilDone();
        if (error_)
            std::rethrow_exception(error_);
        co_return *value_;
    }

    // The value when the work has ended with one.
    const T* peek() const { return value_ ? &*value_ : nullptr; }

    void set(T value)
    {
        value_.emplace(std::move(value));
        complete();
    }

    void fail(std::exception_ptr error)
    {
        error_ = std::move(error);
        complete();
    }

private:
    std::optional<T> value_;
};

} // namespace velmora
