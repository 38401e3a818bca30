/*
 * Copies a curve's bezier values, in their order, into a list QML can read.
 */
#include "ui/kit/motion_curve.hpp"

namespace velmora {

QVariantList MotionCurve::bezier() const
{
    QVariantList out;
    out.reserve(qsizetype(curve_.bezier.size()));
    for (double v : curve_.bezier)
        out.append(v);
    return out;
}

} // namespace velmora
