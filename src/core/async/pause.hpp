#pragma once

#include <cstdint>

#include <asio/awaitable.hpp>

namespace velmora::Pause {

// Waits `ms` on the awaiting coroutine's executor (clamped as WaitTime::clampMs does: 0 or below
// waits no time); fails with operation_aborted when the coroutine's task is cancelled.
asio::awaitable<void> forMs(std::int64_t ms);

} // namespace velmora::Pause
