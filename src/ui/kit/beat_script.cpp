/*
 * Turns the declared beats into a BeatRunner's pauses and actions, with the QML item supplying
 * visibility and life cycle. The constructor makes the runner with its clock and timer, completion
 * copies the delays and starts it, and each action comes back through apply as an index into
 * beats_. Visibility changes hold or release the runner, and progressed tells bindings to read
 * applied and waiting again.
 */
#include "ui/kit/beat_script.hpp"

#include <QPointer>

#include "ui/kit/beat_runner.hpp"
#include "ui/kit/motion.hpp"

namespace velmora {

Beat::Beat(QObject* parent) : QObject(parent) {}

void Beat::setDelay(double delay)
{
    if (delay == delay_)
        return;
    delay_ = delay;
    emit delayChanged();
}

void Beat::setCurve(const MotionCurve& curve)
{
    if (curve == curve_)
        return;
    curve_ = curve;
    emit curveChanged();
}

BeatScript::BeatScript(QQuickItem* parent)
    : QQuickItem(parent),
      runner_(std::make_unique<BeatRunner>(ViewTiming::current().now, ViewTiming::current().makeTimer(this)))
{
    runner_->onWake([this] { emit progressed(); });
}

BeatScript::~BeatScript() = default;

void BeatScript::setPlay(bool play)
{
    if (play == play_)
        return;
    play_ = play;
    emit playChanged();
}

QQmlListProperty<Beat> BeatScript::beats()
{
    return QQmlListProperty<Beat>(this, &beats_);
}

int BeatScript::applied() const
{
    return runner_->applied();
}

bool BeatScript::waiting() const
{
    return runner_->waiting();
}

void BeatScript::componentComplete()
{
    QQuickItem::componentComplete();
    std::vector<double> pauses;
    pauses.reserve(static_cast<std::size_t>(beats_.size()));
    for (const Beat* beat : beats_)
        pauses.push_back(beat->delay());
    // Set before start, so that an invisible scene's first pause is stored and no timer begins.
    runner_->setHeld(!isVisible());
    runner_->start(std::move(pauses), play_, [this](int index, bool animate) { apply(index, animate); });
    // With play false no wake-up follows, so this signal announces the beats that start has just
    // run.
    emit progressed();
}

void BeatScript::apply(int index, bool animate)
{
    // An index past the end gives null here, as the list may have shrunk since the start.
    QPointer<Beat> beat = beats_.value(index);
    if (!beat)
        return;
    if (animate)
        Motion::instance()->animate(beat->curve(), [&] { emit beat->run(); });
    else
        emit beat->run();
}

void BeatScript::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    // Before completion the change is skipped, because componentComplete reads the visibility
    // itself.
    if (change == ItemVisibleHasChanged && isComponentComplete()) {
        runner_->setHeld(!data.boolValue);
        emit progressed();
    }
}

} // namespace velmora
