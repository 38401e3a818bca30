#include "ui/kit/glow_field.hpp"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "ui/kit/colors.hpp"
#include "ui/kit/blur.hpp"

namespace velmora {

const GlowFrame& GlowFrame::t78()
{
    static const GlowFrame frame = [] {
        GlowFrame f;
        f.base = 0x0D0B1A;
        f.flow = QTransform(-0.7071, -0.7071, 0.7071, -0.7071, 0, 0);
        f.flowScale = 0.88;
        f.patches = {
            {0xFF2BD6, 1.0189, {-6.2013, 24.3647}},
            {0x2F5BFF, 0.9908, {38.1074, 13.9809}},
            {0x22E6FF, 1.0411, {19.5306, 38.8557}},
            {0xFF8A1F, 0.9504, {34.4681, 40.2167}},
            {0xFF2555, 1.0487, {13.5171, 61.7061}},
        };
        f.patchOpacity = 0.92;
        f.patchRadius = 57.6;
        f.shade = 0x080614;
        f.shadeOpacity = 0.72;
        f.shadeEnd = 0.62;
        f.vignette = 0x080514;
        f.vignetteOpacity = 0.8;
        f.vignetteStart = 0.45;
        f.breath = 0xFF9646;
        f.breathOpacity = 0.75;
        f.breathLayer = 0.45;
        f.breathScale = 0.911;
        f.breathSize = {48, 40};
        f.breathDrop = 6;
        f.shadowBlur = 1.8;
        f.shadowDrop = 1.8;
        f.shadowOpacity = 0.35;
        return f;
    }();
    return frame;
}

const GlowFrame& GlowFrame::current()
{
    static const GlowFrame frame = t78();
    return frame;
}

namespace Glow {

namespace {

constexpr double centre = designSide / 2;
// 60 × √2: the vignette reaches the square's corners.
constexpr double vignetteRadius = 84.8528137423857;

// A radial gradient of one colour from `inner` opacity at its centre to nothing at its edge.
QRadialGradient fade(QPointF at, double radius, std::uint32_t color, double inner)
{
    QRadialGradient g(at, radius);
    g.setColorAt(0, Colors::rgb(color, inner));
    g.setColorAt(1, Colors::rgb(color, 0));
    return g;
}

// Multiplies the painter's opacity, as a nested layer's opacity does.
void fadeBy(QPainter& painter, double opacity)
{
    painter.setOpacity(painter.opacity() * opacity);
}

} // namespace

// QTransform::translate and scale act before what is already there, as a graphics context's do,
// so these read in the order the drawing states them.
QTransform flowTransform(const GlowFrame& frame)
{
    QTransform m;
    m.translate(centre, centre);
    m.scale(frame.flowScale, frame.flowScale);
    m = frame.flow * m;
    m.translate(-centre, -centre);
    return m;
}

QTransform patchTransform(const GlowFrame::Patch& patch)
{
    QTransform m;
    m.translate(patchPivot.x(), patchPivot.y());
    m = QTransform(patch.scale, 0, 0, patch.scale, patch.offset.x(), patch.offset.y()) * m;
    m.translate(-patchPivot.x(), -patchPivot.y());
    return m;
}

QTransform breathTransform(const GlowFrame& frame)
{
    QTransform m;
    m.translate(centre, designSide);
    m.scale(frame.breathScale, frame.breathScale);
    m.translate(0, frame.breathDrop);
    m.scale(frame.breathSize.width(), frame.breathSize.height());
    return m;
}

Spot patchSpot(const GlowFrame& frame, std::size_t index)
{
    const QTransform m = patchTransform(frame.patches.at(index)) * flowTransform(frame);
    return {m.map(patchPivot), frame.patchRadius * std::sqrt(std::abs(m.determinant()))};
}

namespace {

void paintLayers(QPainter& painter, double side, const GlowFrame& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Like a canvas, the field shows nothing outside its square (the patches and the breath reach
    // beyond it).
    painter.setClipRect(QRectF(0, 0, side, side), Qt::IntersectClip);
    painter.scale(side / designSide, side / designSide);
    const QRectF square(0, 0, designSide, designSide);
    painter.fillRect(square, Colors::rgb(frame.base));

    const QTransform base = painter.transform();
    const QTransform flow = flowTransform(frame) * base;

    for (const GlowFrame::Field& field : frame.fields) {
        painter.setTransform(flow);
        painter.fillRect(QRectF(-30, -30, 180, 180), fade(field.center, field.radius, field.color, field.opacity));
    }

    const double r = frame.patchRadius;
    for (const GlowFrame::Patch& patch : frame.patches) {
        painter.save();
        fadeBy(painter, frame.patchOpacity);
        painter.setTransform(patchTransform(patch) * flow);
        QRadialGradient g(patchPivot, r);
        g.setColorAt(0, Colors::rgb(patch.color));
        g.setColorAt(0.45, Colors::rgb(patch.color, 0.6));
        g.setColorAt(1, Colors::rgb(patch.color, 0));
        painter.fillRect(QRectF(patchPivot.x() - r, patchPivot.y() - r, 2 * r, 2 * r), g);
        painter.restore();
    }

    painter.setTransform(base);
    QLinearGradient shade(0, 0, 0, designSide);
    shade.setColorAt(0, Colors::rgb(frame.shade, frame.shadeOpacity));
    shade.setColorAt(frame.shadeEnd, Colors::rgb(frame.shade, 0));
    painter.fillRect(square, shade);

    painter.save();
    fadeBy(painter, frame.breathLayer);
    painter.setTransform(breathTransform(frame) * base);
    painter.fillRect(QRectF(-3, -3, 6, 6), fade({0, 0}, 1, frame.breath, frame.breathOpacity));
    painter.restore();

    if (frame.vignette) {
        QRadialGradient v(QPointF(centre, centre), vignetteRadius);
        v.setColorAt(frame.vignetteStart, Colors::rgb(*frame.vignette, 0));
        v.setColorAt(1, Colors::rgb(*frame.vignette, frame.vignetteOpacity));
        painter.fillRect(square, v);
    }
    painter.restore();
}

} // namespace

void paintGlow(QPainter& painter, double side, const GlowFrame& frame)
{
    if (side * Blur::deviceScale(painter) <= detailLimit) {
        paintLayers(painter, side, frame);
        return;
    }
    // Every layer is a soft gradient: painted at the limit and smoothly enlarged, a large field
    // looks the same at a fraction of the time.
    // The base colour covers the whole square: the picture is opaque.
    QImage detail(detailLimit, detailLimit, QImage::Format_RGB32);
    detail.fill(Qt::black);
    {
        QPainter p(&detail);
        paintLayers(p, detailLimit, frame);
    }
    const QRectF square(0, 0, side, side);
    const QRectF device = painter.deviceTransform().mapRect(square);
    const QRect pixels = device.toAlignedRect();
    painter.save();
    if ((QRectF(pixels).topLeft() - device.topLeft()).manhattanLength() < 1e-6 &&
        (QRectF(pixels).bottomRight() - device.bottomRight()).manhattanLength() < 1e-6) {
        QImage large = Blur::enlarged(detail, pixels.size());
        large.setDevicePixelRatio(pixels.width() / side);
        painter.drawImage(QPointF(0, 0), large);
    } else {
        // Not on whole pixels: the painter's own (slower) smooth scaling places it exactly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(square, detail);
    }
    painter.restore();
}

} // namespace Glow

} // namespace velmora
