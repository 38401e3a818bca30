#pragma once

#include <chrono>
#include <cstdint>

#include <asio/awaitable.hpp>

namespace velmora::Pause {

// Waits `ms` on the awaiting coroutine's executor (clamped as WaitTime::clampMs does: 0 or below
// waits no time); fails with operation_aborted when the coroutine's task is cancelled.
asio::awaitable<void> forMs(std::int64_t ms);
// Waits until `when` (no time when it has passed); fails as forMs does.
asio::awaitable<void> until(std::chrono::steady_clock::time_point when);

} // namespace velmora::Pause
