#pragma once

#include <QVariantList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/kit/curves.hpp"

namespace velmora {

// A Curve as QML reads it: `duration` in milliseconds and the `bezier` list that an animation's
// easing.bezierCurve takes. The default value animates nothing.
class MotionCurve {
    Q_GADGET
    QML_VALUE_TYPE(motionCurve)

    Q_PROPERTY(int duration READ duration CONSTANT)
    Q_PROPERTY(QVariantList bezier READ bezier CONSTANT)
    Q_PROPERTY(bool animates READ animates CONSTANT)

public:
    MotionCurve() = default;
    explicit MotionCurve(Curve curve) : curve_(std::move(curve)) {}

    int duration() const { return curve_.durationMs; }
    QVariantList bezier() const;
    bool animates() const { return curve_.animates(); }
    const Curve& curve() const { return curve_; }

    bool operator==(const MotionCurve&) const = default;

private:
    Curve curve_;
};

} // namespace velmora
