#include "gateway/connection_watch.hpp"

#include <algorithm>
#include <vector>

namespace velmora {

ConnectionWatch::ConnectionWatch(std::chrono::milliseconds idleTimeout, std::chrono::milliseconds requestTimeout,
                                 Clock::time_point now)
    : idleTimeout_(idleTimeout)
    , requestTimeout_(requestTimeout)
    , idleFrom_(now)
    , latest_(std::make_shared<CancelSignal>())
{
}

void ConnectionWatch::bytesRead(Clock::time_point now)
{
    idleFrom_ = now;
}

void ConnectionWatch::requestBegin(Clock::time_point now)
{
    // Counted from the first byte, not from the end of the head: a head sent a byte at a time must
    // not hold the connection for as long as it likes.
    requestBy_ = now + requestTimeout_;
    complete_ = false;
}

std::shared_ptr<CancelSignal> ConnectionWatch::requestHead()
{
    latest_ = std::make_shared<CancelSignal>();
    open_.push_back(latest_);
    handling_ = true;
    return latest_;
}

void ConnectionWatch::requestEnd()
{
    requestBy_.reset();
    complete_ = true;
}

void ConnectionWatch::handlerDone(Clock::time_point now)
{
    handling_ = false;
    idleFrom_ = now;
}

void ConnectionWatch::responseEnd()
{
    if (!open_.empty())
        open_.pop_front();
}

void ConnectionWatch::cancelAll()
{
    // Cancelling runs the signals' handlers, which may come back here: work on a copy.
    std::vector<std::shared_ptr<CancelSignal>> signals;
    signals.reserve(open_.size() + 1);
    signals.push_back(latest_);
    signals.insert(signals.end(), open_.begin(), open_.end());
    for (const auto& signal : signals)
        signal->cancel();
}

std::optional<ConnectionWatch::Clock::time_point> ConnectionWatch::deadline() const
{
    if (handling_ && complete_)
        return std::nullopt;
    const Clock::time_point idle = idleFrom_ + idleTimeout_;
    return requestBy_ ? std::min(idle, *requestBy_) : idle;
}

} // namespace velmora
