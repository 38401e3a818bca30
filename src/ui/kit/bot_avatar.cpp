/*
 * Draws a speech-bubble picture from vector shapes, renders it once into a shared image, and
 * paints a given image as a tile with continuous corners. The artwork is laid out in a 100 by 100
 * space mapped onto the caller's rectangle. For a tile, the image is fitted to device pixels on an
 * offscreen layer, its corners are erased there, and the layer is composited onto the target. The
 * erasing needs that layer: done on the target itself it would also remove what is already painted
 * behind the corners.
 */
#include "ui/kit/bot_avatar.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "ui/kit/blur.hpp"
#include "ui/kit/colors.hpp"
#include "ui/kit/continuous_corners.hpp"
#include "ui/kit/mark_drawing.hpp"

namespace velmora::BotAvatar {

namespace {

constexpr std::uint32_t violet = 0x8B5CF6;
constexpr std::uint32_t blue = 0x2563EB;

// A four-pointed spark about `centre` reaching `r`, its sides curving inwards.
QPainterPath spark(QPointF centre, double r)
{
    // Control points this close to the centre pull the sides inwards. At half of r they would lie
    // on the straight lines between the tips and give a plain diamond; with r = 15 they sit 2.7
    // units out.
    const double pinch = r * 0.18;
    QPainterPath p(centre + QPointF(0, -r));
    p.quadTo(centre + QPointF(pinch, -pinch), centre + QPointF(r, 0));
    p.quadTo(centre + QPointF(pinch, pinch), centre + QPointF(0, r));
    p.quadTo(centre + QPointF(-pinch, pinch), centre + QPointF(-r, 0));
    p.quadTo(centre + QPointF(-pinch, -pinch), centre + QPointF(0, -r));
    p.closeSubpath();
    return p;
}

} // namespace

void paintArtwork(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 100, rect.height() / 100);

    QLinearGradient tile(0, 0, 100, 100);
    tile.setColorAt(0, Colors::rgb(violet));
    tile.setColorAt(1, Colors::rgb(blue));
    painter.fillRect(QRectF(0, 0, 100, 100), tile);
    QRadialGradient light(QPointF(24, 18), 70);
    light.setColorAt(0, Colors::rgb(0xFFFFFF, 0.28));
    light.setColorAt(1, Colors::rgb(0xFFFFFF, 0));
    painter.fillRect(QRectF(0, 0, 100, 100), light);

    // The bubble with its tail at the lower left, and a soft shadow under it.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(20, 24, 60, 44), 16, 16);
    QPainterPath tail(QPointF(30, 62));
    tail.lineTo(QPointF(24, 78));
    tail.lineTo(QPointF(44, 66));
    tail.closeSubpath();
    // One united outline, because the tail overlaps the body: as two subpaths under the path's
    // default odd-even rule, the overlap would be left unfilled.
    bubble = bubble.united(tail);
    {
        // Coverage is enough here, since tint() supplies the colour after the blur.
        Blur::Layer shadow(painter, QRectF(0, 0, 100, 100), QImage::Format_Alpha8);
        QPainter p;
        shadow.begin(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(bubble.translated(0, 2.5));
        p.end();
        shadow.blur(5);
        shadow.tint(Colors::rgb(0x1E1B4B, 0.35));
        shadow.drawOnto(painter);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(bubble);

    // These are coordinates of the artwork, not of a shape, so both sparks take their colours from
    // one gradient; the small spark's centre falls about 0.47 of the way along it.
    QLinearGradient ink(38, 30, 62, 62);
    ink.setColorAt(0, Colors::rgb(violet));
    ink.setColorAt(1, Colors::rgb(blue));
    painter.setBrush(ink);
    painter.drawPath(spark(QPointF(50, 46), 15));
    painter.drawPath(spark(QPointF(64.5, 33.5), 5));
    painter.restore();
}

const QImage& picture()
{
    // A function-local static is initialised once even if several threads arrive together, and the
    // reference stays good until the program exits.
    static const QImage image = [] {
        QImage out(pictureSide, pictureSide, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it is cleared before painting.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        paintArtwork(painter, QRectF(0, 0, pictureSide, pictureSide));
        return out;
    }();
    return image;
}

void paint(QPainter& painter, double size, const QImage& picture)
{
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    if (!(size > 0) || picture.isNull())
        return;
    const QRectF square(0, 0, size, size);
    Blur::Layer tile(painter, square);
    {
        // Stretched (not letterboxed) with area averaging, which drawing scaled does not do.
        QImage fitted = picture.scaled(tile.image().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The image already has the layer's pixel count; this ratio makes its logical size match
        // the square, so drawing does not resample it again. At scale 2, a 64-pixel image covers
        // 32 units.
        fitted.setDevicePixelRatio(tile.scale());
        // Destroyed at the end of the block, so painting on the layer has finished before
        // drawOnto() reads it.
        QPainter p;
        tile.begin(p);
        p.drawImage(square.topLeft(), fitted);
        ContinuousCorners::cut(p, square, Mark::cornerRadius(size));
    }
    tile.drawOnto(painter);
}

} // namespace velmora::BotAvatar
