#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>

#include "core/async/cancel_signal.hpp"

namespace velmora {

// What one HTTP connection knows of its requests: the signal of each request whose response has not
// ended, and the time by which the connection must close for silence (the idle time-out) or for a
// request that does not arrive whole in time (the request time-out). Owned by its connection on the
// core thread; times are passed in, so the rules can be checked without a clock.
class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionWatch(std::chrono::milliseconds idleTimeout, std::chrono::milliseconds requestTimeout,
                    Clock::time_point now);

    // Input arrived: the idle time-out starts again.
    void bytesRead(Clock::time_point now);
    // A request's first byte: the time for the whole request to arrive starts.
    void requestBegin(Clock::time_point now);
    // A request's head was read and its handler starts: a new signal, open until the response ends.
    std::shared_ptr<CancelSignal> requestHead();
    // The whole request arrived: the request time-out ends, and the idle time-out pauses while the
    // handler still produces the answer.
    void requestEnd();
    // The handler returned: the idle time-out runs again, from now.
    void handlerDone(Clock::time_point now);
    // A response was written: the oldest open signal leaves the list.
    void responseEnd();
    // The caller is gone or the connection ends: cancels the latest signal and every open one.
    void cancelAll();

    // When the connection must close unless more is read; none while an answer is being produced for
    // a request that arrived whole.
    std::optional<Clock::time_point> deadline() const;

    const std::shared_ptr<CancelSignal>& latestSignal() const { return latest_; }
    std::size_t openCount() const { return open_.size(); }

private:
    std::chrono::milliseconds idleTimeout_;
    std::chrono::milliseconds requestTimeout_;
    Clock::time_point idleFrom_;
    std::optional<Clock::time_point> requestBy_;
    bool handling_ = false;
    bool complete_ = false;
    std::shared_ptr<CancelSignal> latest_;
    std::deque<std::shared_ptr<CancelSignal>> open_;
};

} // namespace velmora
