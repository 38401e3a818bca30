#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/async/worker_pool.hpp"
#include "ui/model/bridge.hpp"

namespace velmora::test {

// Keeps every thread of the worker pool busy until released: nothing handed to a worker runs
// meanwhile, so whatever still happens was done on the main thread.
class HeldWorkers {
public:
    HeldWorkers()
    {
        for (int i = 0; i < WorkerPool::threadCount; ++i)
            postToWorker([s = state_] {
                std::unique_lock guard(s->lock);
                ++s->running;
                s->changed.notify_all();
                s->changed.wait(guard, [&] { return s->released; });
            });
        std::unique_lock guard(state_->lock);
        state_->changed.wait(guard, [&] { return state_->running == WorkerPool::threadCount; });
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    void release()
    {
        std::lock_guard guard(state_->lock);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        int running = 0;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace velmora::test
