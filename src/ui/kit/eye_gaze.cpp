#include "ui/kit/eye_gaze.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::EyeGaze {

std::optional<QPointF> offset(std::optional<QPointF> pointer, double markSize)
{
    if (!pointer || !std::isfinite(pointer->x()) || !std::isfinite(pointer->y()))
        return std::nullopt;
    const double x = pointer->x();
    const double y = pointer->y();
    const double d = std::hypot(x, y);
    if (d > 220)
        return std::nullopt;
    if (d <= 0.5)
        return QPointF(0, 0);
    const double strength = std::min(d / std::max(1.0, markSize), 1.0);
    const double ex = x / d;
    const double ey = y / d;
    // The distance from the centre to the ellipse in that direction.
    const double r = 1 / std::sqrt((ex / 3.2) * (ex / 3.2) + (ey / 2.4) * (ey / 2.4));
    return QPointF(strength * r * ex, strength * r * ey);
}

QPointF rounded(QPointF offset)
{
    // std::round takes halves away from zero.
    return {std::round(offset.x() * 10) / 10, std::round(offset.y() * 10) / 10};
}

} // namespace velmora::EyeGaze
