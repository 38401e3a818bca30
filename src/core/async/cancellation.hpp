#pragma once

#include <exception>

namespace velmora {

// Whether a coroutine's failure is its cancellation (asio's operation_aborted), not a fault.
bool isCancellation(const std::exception_ptr& error);

} // namespace velmora
