#include "ui/kit/continuous_corners.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QPainter>

namespace velmora::ContinuousCorners {

namespace {

// Straight pieces per corner: at 1024 pixels their chords stray by well under a hundredth of a pixel.
constexpr int steps = 32;

// Where a circular corner crosses its diagonal, as a fraction of the radius from the corner point.
const double circleDiagonal = 1 - std::numbers::sqrt2 / 2;

} // namespace

double exponent(double radius, double extent)
{
    if (!(radius > 0) || !(extent > 0))
        return 2;
    // A superellipse |x|^n + |y|^n = 1 crosses the diagonal 1 - 2^(-1/n) from the corner.
    const double inset = std::clamp(circleDiagonal * radius / extent, 1e-6, circleDiagonal);
    return std::max(2.0, -std::numbers::ln2 / std::log(1 - inset));
}

QPainterPath path(const QRectF& rect, double radius)
{
    QPainterPath outline;
    if (!(radius > 0) || rect.isEmpty()) {
        outline.addRect(rect);
        return outline;
    }
    const double extent = std::min({radius * reach, rect.width() / 2, rect.height() / 2});
    const double n = exponent(std::min(radius, extent), extent);
    // Corner centres (where both straight edges would meet the curve's axes), clockwise from the
    // top-right, with the quadrant each corner bulges into.
    struct Corner {
        QPointF centre;
        double sx;
        double sy;
        bool fromHorizontalEdge;  // the curve starts on the top or bottom edge
    };
    const Corner corners[] = {
        {{rect.right() - extent, rect.top() + extent}, 1, -1, true},
        {{rect.right() - extent, rect.bottom() - extent}, 1, 1, false},
        {{rect.left() + extent, rect.bottom() - extent}, -1, 1, true},
        {{rect.left() + extent, rect.top() + extent}, -1, -1, false},
    };
    outline.moveTo(rect.left() + extent, rect.top());
    for (const Corner& c : corners) {
        for (int i = 0; i <= steps; ++i) {
            // The parameter runs from one edge to the other; cos and sin raised to 2/n trace the
            // superellipse's quarter.
            const double q = c.fromHorizontalEdge ? 1 - double(i) / steps : double(i) / steps;
            const double a = q * std::numbers::pi / 2;
            const double x = std::pow(std::cos(a), 2 / n) * extent;
            const double y = std::pow(std::sin(a), 2 / n) * extent;
            outline.lineTo(c.centre + QPointF(c.sx * x, c.sy * y));
        }
    }
    outline.closeSubpath();
    return outline;
}

void cut(QPainter& painter, const QRectF& rect, double radius)
{
    // A composition only touches what the source covers: fill the outside, not the inside.
    QPainterPath outside;
    outside.addRect(rect.adjusted(-1, -1, 1, 1));
    outside.addPath(path(rect, radius));
    outside.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(outside);
    painter.restore();
}

} // namespace velmora::ContinuousCorners
