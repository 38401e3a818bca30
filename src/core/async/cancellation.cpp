/*
 * Rethrows the stored exception to learn its type; only an asio system_error carrying
 * operation_aborted counts as cancellation.
 */
#include "core/async/cancellation.hpp"

#include <asio/error.hpp>
#include <asio/system_error.hpp>

namespace velmora {

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const asio::system_error& e) {
        return e.code() == asio::error::operation_aborted;
    } catch (...) {
        return false;
    }
}

} // namespace velmora
