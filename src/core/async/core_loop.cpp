/*
 * Runs an io_context on its own thread, kept alive by a work guard until stop releases it.
 */
#include "core/async/core_loop.hpp"

namespace velmora {

CoreLoop::CoreLoop()
    : guard_(asio::make_work_guard(ctx_))
    , thread_([this] { ctx_.run(); })
{
}

CoreLoop::~CoreLoop()
{
    stop();
}

void CoreLoop::stop()
{
    guard_.reset();
    if (thread_.joinable()) {
        if (onCoreThread())
            thread_.detach();
        else
            thread_.join();
    }
}

} // namespace velmora
