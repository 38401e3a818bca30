#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/kit/wake_timer.hpp"

namespace velmora {

// Plays a guide scene's script: a list of pauses, each followed by one action. A pause counts
// from the moment the previous action ran (from the start for the first), not from the end of its
// animation, so the scene's timeline is the running sum of the pauses and animations may overlap.
//
// Not playing (Reduce Motion), start() runs every action at once, in order, unanimated: the scene
// shows its last frame. Playing, the actions run on the event loop; cancel() (the scene left the
// screen) stops the rest. While held (the scene cannot be seen) no timer runs: the pause keeps
// what was left of it and goes on from there when released.
class BeatRunner {
public:
    // Runs action `index`; `animate` is false when the script applies everything at once.
    using Apply = std::function<void(int index, bool animate)>;

    BeatRunner(Clock now, std::unique_ptr<WakeTimer> timer);
    ~BeatRunner();
    BeatRunner(const BeatRunner&) = delete;
    BeatRunner& operator=(const BeatRunner&) = delete;

    // Starts the script of `pauses` (seconds; a negative one counts as 0). Only once.
    void start(std::vector<double> pauses, bool play, Apply apply);
    // Called after each wake-up, once the next wait has begun.
    void onWake(std::function<void()> woke) { woke_ = std::move(woke); }
    void cancel();
    void setHeld(bool held);

    bool held() const { return held_; }
    bool cancelled() const { return cancelled_; }
    // How many actions have run.
    int applied() const { return next_; }
    // Every action has run.
    bool finished() const { return started_ && next_ >= static_cast<int>(pauses_.size()); }
    // A wake-up is pending.
    bool waiting() const { return timer_->pending(); }
    // Seconds still to wait before the next action while held.
    const std::optional<double>& left() const { return left_; }

private:
    // Waits for the next action, from now: `seconds`.
    void wait(double seconds);
    void wake();

    Clock now_;
    std::unique_ptr<WakeTimer> timer_;
    std::vector<double> pauses_;
    Apply apply_;
    std::function<void()> woke_;
    int next_ = 0;
    bool started_ = false;
    bool cancelled_ = false;
    bool held_ = false;
    // When the pending wait ends (clock time), while one runs.
    std::optional<double> due_;
    std::optional<double> left_;
    // Gone with the runner, so that an action that destroys the runner ends the loop safely.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

} // namespace velmora
