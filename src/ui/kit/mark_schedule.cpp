/*
 * Runs one timer at a time through wait(), wake() and the act's done callback, which starts the
 * next wait.
 */
#include "ui/kit/mark_schedule.hpp"

#include <algorithm>

namespace velmora {

MarkSchedule::MarkSchedule(Clock now, std::unique_ptr<WakeTimer> timer) : now_(std::move(now)), timer_(std::move(timer)) {}

void MarkSchedule::start(Next next, Perform perform)
{
    stop();
    next_ = std::move(next);
    perform_ = std::move(perform);
    running_ = true;
    t_ = now_();
    wait();
}

void MarkSchedule::stop()
{
    ++run_;
    running_ = false;
    timer_->stop();
}

void MarkSchedule::wait()
{
    step_ = next_();
    // Example: a glance due at 3 s that finishes at 4.1 s, with a blink 1 s behind it, gives 3 + 1
    // - 4.1, raised to 0.
    timer_->start(std::max(0.0, t_ + step_.delay - now_()), [this] { wake(); });
}

void MarkSchedule::wake()
{
    perform_(step_.act, [this, run = run_] {
        if (run != run_)
            return;
        t_ += step_.delay;
        wait();
    });
}

} // namespace velmora
