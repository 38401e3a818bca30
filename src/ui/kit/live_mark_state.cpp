/*
 * Decides where the mark's eyes look and how open they are from three sources: the pointer, the
 * blink and glance schedule, and whether the mark is live. The schedule calls perform() for each
 * act, which moves the eyes, waits on the hold timer and calls done so that the next step can be
 * chosen. Changes to the eyes go through change(), inside a Motion transaction where they should
 * be animated. Losing or gaining liveness stops both timers and clears the eye state.
 */
#include "ui/kit/live_mark_state.hpp"

#include <QRandomGenerator>

#include "ui/kit/eye_gaze.hpp"
#include "ui/kit/motion.hpp"

namespace velmora {

LiveMarkState::LiveMarkState(QObject* parent)
    : QObject(parent), seeds_([] { return QRandomGenerator::system()->generate64(); }),
      schedule_(std::make_unique<MarkSchedule>(ViewTiming::current().now, ViewTiming::current().makeTimer(this))),
      hold_(ViewTiming::current().makeTimer(this))
{
}

LiveMarkState::LiveMarkState(Clock now, std::unique_ptr<WakeTimer> schedule, std::unique_ptr<WakeTimer> hold, Seeds seeds,
                             QObject* parent)
    : QObject(parent), seeds_(std::move(seeds)), schedule_(std::make_unique<MarkSchedule>(std::move(now), std::move(schedule))),
      hold_(std::move(hold))
{
}

LiveMarkState::~LiveMarkState() = default;

QPointF LiveMarkState::gaze() const
{
    if (!live())
        return {};
    return follow_.value_or(glance_);
}

template <class F>
void LiveMarkState::change(F&& f)
{
    // Both values are compared as drawn, not as stored, so a glance cleared while the pointer is
    // followed sends no signal.
    const QPointF gazeBefore = gaze();
    const qreal opennessBefore = openness();
    std::forward<F>(f)();
    if (gaze() != gazeBefore)
        emit gazeChanged();
    if (openness() != opennessBefore)
        emit opennessChanged();
}

void LiveMarkState::setSize(qreal size)
{
    if (size == size_)
        return;
    size_ = size;
    emit sizeChanged();
}

void LiveMarkState::setReduce(bool reduce)
{
    if (reduce == reduce_)
        return;
    const bool before = live();
    // Turning motion off makes gaze() and openness() rest at once, so the flip itself must run
    // inside change() to announce it.
    change([&] { reduce_ = reduce; });
    emit reduceChanged();
    updateLive(before);
}

void LiveMarkState::setWindowVisible(bool visible)
{
    if (visible == windowVisible_)
        return;
    const bool before = live();
    change([&] { windowVisible_ = visible; });
    emit windowVisibleChanged();
    updateLive(before);
}

void LiveMarkState::updateLive(bool before)
{
    if (live() == before)
        return;
    emit liveChanged();
    // Nothing of the previous life survives, in either direction.
    schedule_->stop();
    hold_->stop();
    change([&] {
        follow_.reset();
        glance_ = {};
        blink_ = 1;
    });
    if (!live())
        return;
    // The schedule is stopped by now, so nothing draws from the old life that emplace destroys.
    life_.emplace(SeededRandom(seeds_()));
    schedule_->start([this] { return life_->next(); },
                    [this](const MarkAct& act, std::function<void()> done) { perform(act, std::move(done)); });
}

void LiveMarkState::pointer(bool present, QPointF offset)
{
    if (!live())
        return;
    std::optional<QPointF> target = EyeGaze::offset(present ? std::optional(offset) : std::nullopt, size_);
    Motion* motion = Motion::instance();
    if (!target) {
        if (follow_)
            motion->animate(motion->spring(0.7, 0.85), [&] { change([&] { follow_.reset(); }); });
        return;
    }
    const QPointF rounded = EyeGaze::rounded(*target);
    // Reports that round to the same point are dropped, so they do not restart the spring.
    if (follow_ == rounded)
        return;
    motion->animate(motion->spring(0.35, 0.78), [&] { change([&] { follow_ = rounded; }); });
}

void LiveMarkState::perform(const MarkAct& act, std::function<void()> done)
{
    Motion* motion = Motion::instance();
    if (act.kind == MarkAct::Blink) {
        motion->animate(motion->easeIn(0.07), [&] { change([&] { blink_ = 0.12; }); });
        // Closing takes 0.07 s and opening starts at 0.09 s, so the eyes stay nearly shut for
        // about 0.02 s.
        hold_->start(0.09, [this, done = std::move(done)] {
            Motion* m = Motion::instance();
            m->animate(m->easeOut(0.14), [&] { change([&] { blink_ = 1; }); });
            done();
        });
        return;
    }
    // The pointer wins over a glance.
    if (follow_) {
        // Done must still be called, or the schedule would never get to the blink queued behind
        // this glance.
        done();
        return;
    }
    motion->animate(motion->spring(0.4, 0.8), [&] { change([&] { glance_ = QPointF(act.glance, 0); }); });
    // Drawn from the life's own generator, so the pause comes from the same seed as the steps.
    const int holdMs = life_->random().between(700, 1100);
    hold_->start(holdMs / 1000.0, [this, done = std::move(done)] {
        Motion* m = Motion::instance();
        m->animate(m->spring(0.55, 0.85), [&] { change([&] { glance_ = {}; }); });
        done();
    });
}

} // namespace velmora
