/*
 * Paints the application mark by scaling shapes given in mark units to the wanted size.
 * paintMark() stacks the background, the glyph and, for the glow style, a blurred shadow on a
 * layer, cuts that layer to the rounded square, draws it onto the caller's painter and strokes the
 * border last. The eyes come from eyes() and eyeRadius(), which work in mark units, while the
 * shadow's lengths and opacity come from the current glow frame.
 */
#include "ui/kit/mark_drawing.hpp"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/colors.hpp"
#include "ui/kit/continuous_corners.hpp"
#include "ui/kit/glow_field.hpp"
#include "ui/kit/blur.hpp"

namespace velmora::Mark {

namespace {

constexpr double eyeHeight = 11;
constexpr double eyeLine = 35;  // where a closing eye ends up, before the gaze
// With a width of 5.4 the eyes span 18.3 to 23.7 and 30.3 to 35.7, evenly placed about the grid's
// middle at 27.
constexpr std::array<double, 2> eyeLeft{18.3, 30.3};
constexpr double maxEyeRadius = 2.7;

// The glyph in `color`, in points for a mark of `size`.
void paintGlyph(QPainter& painter, double size, QPointF gaze, double blink, const QColor& color)
{
    // Points per mark unit: a mark of 108 points gives 2, so the 4.6-unit roof is stroked 9.2
    // points wide.
    const double u = size / grid;
    paintChevron(painter, {roof[0] * u, roof[1] * u, roof[2] * u}, roofWidth * u, color);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF& eye : eyes(gaze, blink)) {
        if (eye.height() <= 0)
            continue;
        const QRectF r(eye.topLeft() * u, eye.size() * u);
        painter.drawPath(ContinuousCorners::path(r, eyeRadius(eye.height()) * u));
    }
}

// What the glyph covers, in points, before its shadow.
QRectF glyphBounds(double size, QPointF gaze, double blink)
{
    const double u = size / grid;
    const double half = roofWidth / 2;
    QRectF bounds = QRectF(roof[0], roof[2]).normalized().united(QRectF(roof[1], roof[1]));
    bounds.adjust(-half, -half, half, half);
    for (const QRectF& eye : eyes(gaze, blink))
        bounds = bounds.united(eye);
    return {bounds.topLeft() * u, bounds.size() * u};
}

void paintShadowedGlyph(QPainter& painter, double size, QPointF gaze, double blink, const QColor& color)
{
    const GlowFrame& frame = GlowFrame::current();
    const double blur = shadowBlur(size);
    // Three standard deviations hold all of the blur that shows.
    const double margin = 3 * Blur::sigmaOf(blur) + 1;
    Blur::Layer shadow(painter, glyphBounds(size, gaze, blink).adjusted(-margin, -margin, margin, margin),
                            QImage::Format_Alpha8);
    {
        // Only coverage matters here, because the layer holds alpha alone; tint() supplies the
        // colour. The inner scope ends the painter before the layer is blurred.
        QPainter p;
        shadow.begin(p);
        paintGlyph(p, size, gaze, blink, Qt::black);
    }
    shadow.blur(blur);
    shadow.tint(Colors::rgb(0x000000, frame.shadowOpacity));
    shadow.drawOnto(painter, {0, shadowDrop(size)});
    paintGlyph(painter, size, gaze, blink, color);
}

} // namespace

void paintChevron(QPainter& painter, const std::array<QPointF, 3>& points, double width, const QColor& color)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath rising(points[0]);
    rising.lineTo(points[1]);
    QPainterPath falling(points[1]);
    falling.lineTo(points[2]);
    // Both outlines turn the same way round, so the winding rule fills their union once.
    QPainterPath chevron = stroker.createStroke(rising);
    chevron.addPath(stroker.createStroke(falling));
    chevron.setFillRule(Qt::WindingFill);
    painter.fillPath(chevron, color);
}

std::array<QRectF, 2> eyes(QPointF gaze, double blink)
{
    // Both edges close in on eyeLine: open, an eye spans 29.5 to 40.5; at blink 0.12 it is 1.32
    // high and spans 34.34 to 35.66.
    const double h = eyeHeight * blink;
    const double top = eyeLine - eyeHeight / 2 * blink + gaze.y();
    return {QRectF(eyeLeft[0] + gaze.x(), top, eyeWidth, h), QRectF(eyeLeft[1] + gaze.x(), top, eyeWidth, h)};
}

double eyeRadius(double height)
{
    // Half the height is the most a short eye can take: 1.32 high gives 0.66, while an open eye of
    // 11 gets the cap of 2.7, half its width.
    return std::min(height / 2, maxEyeRadius);
}

double cornerRadius(double size)
{
    return cornerRatio * size;
}

double borderWidth(double size)
{
    // Marks under 32 points keep a border of 0.5; one of 128 gets 2.
    return std::max(size / 64, 0.5);
}

double shadowBlur(double size)
{
    return GlowFrame::current().shadowBlur * size / Glow::designSide;
}

double shadowDrop(double size)
{
    return GlowFrame::current().shadowDrop * size / Glow::designSide;
}

QColor squareColor(AppIcon style)
{
    return style == AppIcon::white ? QColor(Qt::white) : QColor(Qt::black);
}

QColor glyphColor(AppIcon style)
{
    return style == AppIcon::white ? QColor(Qt::black) : QColor(Qt::white);
}

QColor borderColor(AppIcon style)
{
    switch (style) {
    case AppIcon::glow:
        return Qt::transparent;
    case AppIcon::black:
        return Colors::rgb(0xFFFFFF, 0.12);
    case AppIcon::white:
        return Colors::rgb(0x000000, 0.08);
    }
    return Qt::transparent;
}

QPainterPath outline(double size)
{
    return ContinuousCorners::path(QRectF(0, 0, size, size), cornerRadius(size));
}

void paintMark(QPainter& painter, double size, QPointF gaze, double blink, AppIcon style)
{
    // Written this way round so that NaN is refused along with zero and negative sizes.
    if (!(size > 0))
        return;
    const QRectF square(0, 0, size, size);
    // The stack is drawn on a layer and cut to the rounded square there, so the cut is antialiased
    // (a painter's clip is not).
    Blur::Layer stack(painter, square);
    {
        QPainter p;
        stack.begin(p);
        // The glow field's base hides the square's fill.
        if (style != AppIcon::glow)
            p.fillRect(square, squareColor(style));
        if (style == AppIcon::glow) {
            Glow::paintGlow(p, size, GlowFrame::current());
            paintShadowedGlyph(p, size, gaze, blink, glyphColor(style));
        } else {
            paintGlyph(p, size, gaze, blink, glyphColor(style));
        }
        // The cut comes after the glow and the shadow, so both end at the rounded edge too.
        ContinuousCorners::cut(p, square, cornerRadius(size));
    }
    stack.drawOnto(painter);

    const QColor border = borderColor(style);
    if (border.alpha() == 0)
        return;
    const double width = borderWidth(size);
    const double half = width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(border, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path is moved in by half the pen, so the whole stroke stays inside the square, and the
    // radius shrinks by the same amount to keep the corners parallel. At size 128 the width is 2,
    // the inset 1 and the radius 28.63 - 1 = 27.63.
    painter.drawPath(ContinuousCorners::path(square.adjusted(half, half, -half, -half), cornerRadius(size) - half));
    painter.restore();
}

} // namespace velmora::Mark
