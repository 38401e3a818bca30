/*
 * Draws the menu-bar glyph from shapes on its own grid and renders it into a transparent image
 * with twice as many pixels as points each way. The chevron is stroked by the mark's own routine;
 * the bars are filled here.
 */
#include "ui/kit/menu_bar_icon.hpp"

#include <array>

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/continuous_corners.hpp"
#include "ui/kit/mark_drawing.hpp"

namespace velmora::MenuBarIcon {

namespace {

constexpr double grid = 54;
constexpr std::array<QPointF, 3> roof{QPointF(8, 25), QPointF(27, 10), QPointF(46, 25)};
constexpr double roofWidth = 5.4;
// With a width of 6 the bars span 17.5 to 23.5 and 30.5 to 36.5, mirrored about the roof's peak at
// 27.
constexpr std::array<double, 2> barLeft{17.5, 30.5};
constexpr double barTop = 28;
constexpr double barWidth = 6;
constexpr double barHeight = 14;
constexpr double barRadius = 3;

} // namespace

void paintGlyph(QPainter& painter, double size, const QColor& color)
{
    const double u = size / grid;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Mark::paintChevron(painter, {roof[0] * u, roof[1] * u, roof[2] * u}, roofWidth * u, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const double left : barLeft)
        painter.drawPath(
            ContinuousCorners::path(QRectF(left * u, barTop * u, barWidth * u, barHeight * u), barRadius * u));
    painter.restore();
}

QImage image(bool dimmed, const QColor& color)
{
    const int pixels = int(side * scale);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised pixels, which would show around the glyph.
    image.fill(Qt::transparent);
    // Lets the painter work in points: 18 points cover the 36 pixels.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setOpacity(dimmed ? dimmedOpacity : 1);
    paintGlyph(painter, side, color);
    return image;
}

} // namespace velmora::MenuBarIcon
