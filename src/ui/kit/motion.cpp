/*
 * Holds the animation curve in force and decides whether motion is reduced. A Transaction object
 * swaps the curve in, the caller's change runs, and the destructor puts the old curve back, so
 * signals sent by the change reach bindings while the curve is still set. The setters of the
 * reduce value go through updateReduce(), which signals only when the combined answer differs.
 */
#include "ui/kit/motion.hpp"

#include <QtQml/qqmlinfo.h>

#include "ui/kit/desktop_motion.hpp"
#include "ui/kit/shared_instance.hpp"

namespace velmora {

Motion::Motion(QObject* parent) : QObject(parent), environment_(qEnvironmentVariable("VELMORA_REDUCE_MOTION") == "1")
{
}

Motion::~Motion() = default;

Motion* Motion::instance()
{
    return sharedInstance<Motion>();
}

Motion* Motion::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<Motion>();
}

bool Motion::reduce() const
{
    // A set value wins even when it is false, so setReduce(false) overrides the environment
    // variable until clearReduce().
    if (set_)
        return *set_;
    return environment_ || (desktop_ && desktop_->reduce());
}

void Motion::updateReduce(const std::function<void()>& change)
{
    const bool before = reduce();
    change();
    if (reduce() != before)
        emit reduceChanged();
}

void Motion::setReduce(bool reduce)
{
    updateReduce([&] { set_ = reduce; });
}

void Motion::clearReduce()
{
    updateReduce([&] { set_.reset(); });
}

void Motion::followDesktop()
{
    if (desktop_)
        return;
    updateReduce([&] {
        desktop_ = new DesktopMotion(this);
        connect(desktop_, &DesktopMotion::changed, this, [this] { updateReduce([] {}); });
    });
}

MotionCurve Motion::snappy() const
{
    return spring(0.24, 0.85);
}

MotionCurve Motion::spring(double response, double damping) const
{
    return MotionCurve(Curves::spring(response, damping));
}

MotionCurve Motion::easeIn(double seconds) const
{
    return MotionCurve(Curves::easeIn(seconds));
}

MotionCurve Motion::easeOut(double seconds) const
{
    return MotionCurve(Curves::easeOut(seconds));
}

MotionCurve Motion::easeInOut(double seconds) const
{
    return MotionCurve(Curves::easeInOut(seconds));
}

MotionCurve Motion::linear(double seconds) const
{
    return MotionCurve(Curves::linear(seconds));
}

void Motion::withAnimation(const MotionCurve& curve, const QJSValue& change)
{
    if (!change.isCallable()) {
        qmlWarning(this) << "withAnimation needs a function";
        return;
    }
    // The inner braces put the old curve back before any error is reported. call() hands a script
    // exception back as an error value instead of throwing.
    QJSValue result;
    {
        Transaction open(*this, curve);
        result = change.call();
    }
    // The change's own error reaches the console as any script error would.
    if (result.isError())
        qmlWarning(this) << result.toString();
}

// The old curve is copied before the new one is set; with linear opened inside snappy, closing the
// inner one restores snappy.
Motion::Transaction::Transaction(Motion& motion, MotionCurve curve) : motion_(motion), before_(motion.tx_)
{
    motion_.setTx(std::move(curve));
}

Motion::Transaction::~Transaction()
{
    motion_.setTx(std::move(before_));
}

void Motion::setTx(MotionCurve curve)
{
    // Nesting an equal curve sends no signal.
    if (tx_ == curve)
        return;
    tx_ = std::move(curve);
    emit txChanged();
}

} // namespace velmora
