/*
 * Runs a tour that advances by itself, can be paused and can be stepped by hand, all on one timer.
 * In the StepTour, `due` is the clock time of the next advance and `left` the seconds kept during
 * a pause. Manual steps and pauses edit it through change(), which emits signals for what differs,
 * and then call bump(), which raises the generation and rearms the timer. Before start() has run,
 * count and autoAdvance are only stored as requests and no wait begins.
 */
#include "ui/kit/tour_player.hpp"

#include <algorithm>

#include "ui/kit/motion.hpp"

namespace velmora {

TourPlayer::TourPlayer(QObject* parent)
    : QObject(parent), now_(ViewTiming::current().now), timer_(ViewTiming::current().makeTimer(this))
{
}

TourPlayer::TourPlayer(int count, bool autoAdvance, Clock now, std::unique_ptr<WakeTimer> timer, QObject* parent)
    : QObject(parent), now_(std::move(now)), timer_(std::move(timer))
{
    start(count, autoAdvance);
}

TourPlayer::~TourPlayer() = default;

void TourPlayer::componentComplete()
{
    start(requestedCount_, requestedAuto_);
}

void TourPlayer::start(int count, bool autoAdvance)
{
    StepTour tour;
    tour.count = std::max(count, 1);
    tour.autoAdvance = autoAdvance;
    // A single step has nowhere to advance to, so it gets no due time here.
    if (tour.count >= 2 && autoAdvance)
        tour.due = now_() + tour.interval(0);
    // Set before change(), so that handlers of its signals read count and autoAdvance from the
    // tour and not from the requests.
    complete_ = true;
    change([&] { tour_ = tour; });
    // The flags may have been bound before the tour existed.
    syncPause();
    restartLoop();
}

template <class F>
void TourPlayer::change(F&& f)
{
    const StepTour before = tour_;
    std::forward<F>(f)();
    if (tour_ == before)
        return;
    if (tour_.count != before.count)
        emit countChanged();
    if (tour_.autoAdvance != before.autoAdvance)
        emit autoAdvanceChanged();
    if (tour_.index != before.index)
        emit indexChanged();
    emit tourChanged();
}

void TourPlayer::setCount(int count)
{
    if (complete_ || count == requestedCount_)
        return;
    requestedCount_ = count;
    emit countChanged();
}

void TourPlayer::setForward(bool forward)
{
    if (forward == forward_)
        return;
    forward_ = forward;
    emit forwardChanged();
}

void TourPlayer::bump()
{
    ++generation_;
    emit generationChanged();
    restartLoop();
}

void TourPlayer::go(int to)
{
    // The raw index decides the direction, before it wraps.
    setForward(to >= tour_.index);
    const double t = now_();
    change([&] { tour_.go(to, t); });
    bump();
}

void TourPlayer::next()
{
    setForward(true);
    const double t = now_();
    change([&] { tour_.next(t); });
    bump();
}

void TourPlayer::previous()
{
    setForward(false);
    const double t = now_();
    change([&] { tour_.previous(t); });
    bump();
}

void TourPlayer::setAuto(bool on)
{
    if (!complete_) {
        if (on != requestedAuto_) {
            requestedAuto_ = on;
            emit autoAdvanceChanged();
        }
        return;
    }
    if (on == tour_.autoAdvance)
        return;
    const double t = now_();
    change([&] { tour_.setAuto(on, t); });
    // If the change sets a due time while the stage is hovered or hidden, it is put on hold at
    // once. That pause bumps too, so one call can raise the generation twice.
    syncPause();
    bump();
}

void TourPlayer::setHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    emit hoveringChanged();
    syncPause();
}

void TourPlayer::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    emit hiddenChanged();
    syncPause();
}

void TourPlayer::syncPause()
{
    if (!complete_)
        return;
    if (hovering_ || hidden_) {
        // Already paused, or nothing to pause: when hidden joins hovering, the time kept first
        // must stand.
        if (tour_.left || !tour_.due)
            return;
        // With due at 12 and the clock at 10, 2 seconds are kept; a resume at 30 then sets due to
        // 32.
        const double t = now_();
        change([&] {
            tour_.left = std::max(*tour_.due - t, 0.0);
            tour_.due.reset();
        });
    } else {
        if (!tour_.left)
            return;
        const double t = now_();
        change([&] {
            tour_.due = t + *tour_.left;
            tour_.left.reset();
        });
    }
    bump();
}

void TourPlayer::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    emit runningChanged();
    restartLoop();
}

void TourPlayer::setAdvanceCurve(const MotionCurve& curve)
{
    if (curve == advanceCurve_)
        return;
    advanceCurve_ = curve;
    emit advanceCurveChanged();
}

void TourPlayer::restartLoop()
{
    timer_->stop();
    if (!complete_ || !running_ || !tour_.due)
        return;
    // A due time that passed while the loop was not running gives a wait of 0, not a negative one.
    timer_->start(std::max(*tour_.due - now_(), 0.0), [this] { wake(); });
}

void TourPlayer::wake()
{
    // A wake that finds the schedule moved (or comes early) only waits again.
    const double t = now_();
    if (tour_.due && t >= *tour_.due) {
        setForward(true);
        // The lambdas refer to the local t, so they must run before animate() returns. No bump()
        // follows, which leaves the generation alone; restartLoop() below waits for the new due
        // time.
        Motion::instance()->animate(advanceCurve_, [&] { change([&] { tour_.tick(t); }); });
    }
    restartLoop();
}

} // namespace velmora
