#include "core/async/worker_pool.hpp"

namespace velmora::WorkerPool {

asio::thread_pool& pool()
{
    // Never destroyed: joining at exit would wait for a process that is still running.
    static asio::thread_pool* const threads = new asio::thread_pool(threadCount);
    return *threads;
}

} // namespace velmora::WorkerPool
