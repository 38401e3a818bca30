#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/kit/mark_life.hpp"
#include "ui/kit/wake_timer.hpp"

namespace velmora {

// Plays the live mark's life on a clock: waits for each step, performs its act, and waits for the
// act to finish before choosing the next. Steps are timed from when the previous step fell due,
// not from when its act finished, so a late act shortens the next wait (down to none). Stopped,
// it holds no pending wake-up.
class MarkSchedule {
public:
    using Next = std::function<MarkStep()>;
    // Performs an act and calls `done` once it has finished.
    using Perform = std::function<void(const MarkAct& act, std::function<void()> done)>;

    MarkSchedule(Clock now, std::unique_ptr<WakeTimer> timer);

    // Starts afresh from the clock's time now.
    void start(Next next, Perform perform);
    // An act in flight may still finish, but nothing follows it.
    void stop();
    bool running() const { return running_; }

private:
    void wait();
    void wake();

    Clock now_;
    std::unique_ptr<WakeTimer> timer_;
    Next next_;
    Perform perform_;
    bool running_ = false;
    // When the previous step fell due, and the step waited for.
    double t_ = 0;
    MarkStep step_;
    // Tells a finished act of an earlier run from one of this run.
    std::uint64_t run_ = 0;
};

} // namespace velmora
