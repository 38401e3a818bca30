/*
 * Steps through the pauses with one timer: start arms the first wait, then each wake runs one
 * action and arms the next until next_ reaches the end. The current pause lives in due_ as an end
 * time while the timer runs, or in left_ as remaining seconds while held.
 */
#include "ui/kit/beat_runner.hpp"

#include <algorithm>

namespace velmora {

BeatRunner::BeatRunner(Clock now, std::unique_ptr<WakeTimer> timer) : now_(std::move(now)), timer_(std::move(timer)) {}

BeatRunner::~BeatRunner()
{
    timer_->stop();
}

void BeatRunner::start(std::vector<double> pauses, bool play, Apply apply)
{
    if (started_)
        return;
    started_ = true;
    for (double& pause : pauses)
        pause = std::max(pause, 0.0);
    pauses_ = std::move(pauses);
    apply_ = std::move(apply);
    if (!play) {
        // Everything at once, even after a cancel from inside an action: the last frame is whole.
        const std::weak_ptr<const int> alive = alive_;
        while (next_ < static_cast<int>(pauses_.size())) {
            // Advancing before the call means applied() already counts the running action.
            const int index = next_++;
            apply_(index, false);
            if (alive.expired())
                return;
        }
        return;
    }
    if (!pauses_.empty())
        wait(pauses_.front());
}

void BeatRunner::wait(double seconds)
{
    if (cancelled_)
        return;
    if (held_) {
        left_ = seconds;
        return;
    }
    due_ = now_() + seconds;
    timer_->start(seconds, [this] { wake(); });
}

void BeatRunner::wake()
{
    due_.reset();
    if (cancelled_ || held_ || finished())
        return;
    const std::weak_ptr<const int> alive = alive_;
    const int index = next_++;
    apply_(index, true);
    if (alive.expired())
        return;
    // The action may have cancelled or held the runner; wait checks both, and when held it stores
    // the whole pause.
    if (!finished())
        wait(pauses_[static_cast<std::size_t>(next_)]);
    if (woke_)
        woke_();
}

void BeatRunner::cancel()
{
    cancelled_ = true;
    timer_->stop();
    due_.reset();
    left_.reset();
}

void BeatRunner::setHeld(bool held)
{
    if (held == held_)
        return;
    held_ = held;
    if (held) {
        if (due_) {
            // A 2 s pause held after 0.5 s keeps 1.5 s; an overdue one keeps 0 and wakes soon
            // after release.
            left_ = std::max(*due_ - now_(), 0.0);
            due_.reset();
            timer_->stop();
        }
        return;
    }
    if (left_) {
        const double seconds = *left_;
        left_.reset();
        wait(seconds);
    }
}

} // namespace velmora
