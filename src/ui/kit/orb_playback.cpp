/*
 * Steps through a loop by deriving the picture from elapsed time, not by counting wake-ups, so a
 * late wake-up skips pictures instead of slowing the loop. Each tick reports a changed picture
 * and, while playing, sets the timer for the next. A count_ of zero means no loop.
 */
#include "ui/kit/orb_playback.hpp"

#include <cmath>

#include "ui/kit/orb_frame.hpp"

namespace velmora {

OrbPlayback::OrbPlayback(Clock now, std::unique_ptr<WakeTimer> timer, std::function<void(int)> show)
    : now_(std::move(now)), timer_(std::move(timer)), show_(std::move(show))
{
}

double OrbPlayback::slot() const
{
    // Needs a positive count_, which tick checks first; 288 pictures give 1/12 second.
    return Orb::period / count_;
}

void OrbPlayback::start(int count, int from)
{
    count_ = count;
    // Wraps negative starts too: −1 of 288 becomes 287.
    from_ = count > 0 ? ((from % count) + count) % count : 0;
    // Matches no picture, so the tick below shows one even while paused.
    frame_ = -1;
    clock_.reset(now_());
    tick();
}

void OrbPlayback::clear()
{
    count_ = 0;
    frame_ = -1;
    timer_->stop();
}

void OrbPlayback::setPlaying(bool playing)
{
    if (playing == this->playing())
        return;
    if (playing) {
        clock_.resume(now_());
        tick();
    } else {
        clock_.pause(now_());
        timer_->stop();
    }
}

void OrbPlayback::tick()
{
    if (count_ <= 0) {
        timer_->stop();
        return;
    }
    const double elapsed = clock_.elapsed(now_());
    // A wake-up lands on a picture's moment, give or take a rounding: count it as there.
    const auto passed = static_cast<long long>(std::floor(elapsed / slot() + 1e-9));
    const int frame = int((passed + from_) % count_);
    if (frame != frame_) {
        frame_ = frame;
        show_(frame);
    }
    if (clock_.paused())
        return;
    // Wake at the next picture's moment.
    timer_->start(double(passed + 1) * slot() - elapsed, [this] { tick(); });
}

} // namespace velmora
