#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <asio/awaitable.hpp>

namespace velmora {

// A one-shot "stop now" fact shared by reference (typically std::shared_ptr) between the place that
// learns it (the caller went away) and the work that should end early. Thread-safe; fires at most once.
class CancelSignal {
public:
    using Handler = std::function<void()>;

    CancelSignal() = default;
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    bool isCancelled() const;

    // Registers a handler and returns its number (1, 2, 3, ... never reused). On a signal that is
    // already cancelled the handler runs at once on the calling thread, nothing is stored and -1 is returned.
    std::int64_t onCancel(Handler handler);

    // Takes the handler with this number out; unknown numbers (-1, removed, already run) are ignored.
    // When cancel() has taken the handler on another thread and has not finished running it, waits
    // until it has: once remove() returns, the handler is not running and never will, so whatever it
    // reaches (an executor, a loop) may go.
    void remove(std::int64_t number);

    // Fires the signal: runs every stored handler once on the calling thread. Later calls do nothing.
    // Handlers run without the lock held, so they may use this signal again; keep them short (a
    // remove() on another thread waits for them). Each handler is destroyed right after it ran, so
    // its captures must not hold the last reference to the signal itself.
    void cancel();

    // Waits `ms` milliseconds on the awaiting coroutine's executor (which must run a single thread),
    // ending early when the signal fires. True when the whole time passed and the signal was not
    // cancelled by then; false otherwise. Never fails, and cancelling the awaiting coroutine does not
    // end it: only the signal does. The signal must outlive the call.
    asio::awaitable<bool> sleep(std::int64_t ms);

    // Number of stored handlers (a long-lived signal must not gather those of finished sleeps).
    std::size_t handlerCount() const;

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::map<std::int64_t, Handler> handlers_;
    std::int64_t next_ = 0;
    // Handlers cancel() has taken and not finished running yet, on the thread `firing_`.
    std::set<std::int64_t> running_;
    std::thread::id firing_;
    std::condition_variable ran_;
};

// A handler registered on a signal, taken off however its owner ends: also when the loop is torn
// down with the owner still waiting, so a later cancel never reaches a dead loop (remove() waits for
// a handler that a cancel on another thread is running). The signal must outlive the hook.
class SignalHook {
public:
    SignalHook() = default;
    SignalHook(CancelSignal& signal, std::int64_t number);
    SignalHook(SignalHook&& other) noexcept;
    SignalHook& operator=(SignalHook&& other) noexcept;
    ~SignalHook();
    void remove();

private:
    CancelSignal* signal_ = nullptr;
    std::int64_t number_ = -1;
};

} // namespace velmora
