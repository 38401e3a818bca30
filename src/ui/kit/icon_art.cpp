/*
 * Draws the icon as a centred mark over a blurred, tinted copy of its outline. render() prepares
 * an image and hands it to paint(), which takes its measures from the three scaling functions, so
 * the proportions hold at any size.
 */
#include "ui/kit/icon_art.hpp"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/blur.hpp"
#include "ui/kit/colors.hpp"
#include "ui/kit/mark_drawing.hpp"

namespace velmora::IconArt {

double markSize(double size)
{
    // At 1024 this is 824, which leaves 100 on each side.
    return size * 824 / 1024;
}

double shadowRadius(double size)
{
    return size * 10 / 1024;
}

double shadowDrop(double size)
{
    return size * 10 / 1024;
}

void paint(QPainter& painter, double size, AppIcon style)
{
    // The negated test also turns away NaN.
    if (!(size > 0))
        return;
    const double mark = markSize(size);
    const double inset = (size - mark) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(inset, inset);
    // The mark is opaque inside its outline: the outline casts its shadow.
    const double margin = 3 * Blur::sigmaOf(shadowRadius(size)) + 1;
    // The margin of three sigmas plus one keeps the blur's soft edge from being cut off. Alpha
    // alone is enough, as tint() brings the colour.
    Blur::Layer shadow(painter, QRectF(0, 0, mark, mark).adjusted(-margin, -margin, margin, margin),
                       QImage::Format_Alpha8);
    {
        QPainter p;
        shadow.begin(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(Mark::outline(mark));
    }
    shadow.blur(shadowRadius(size));
    shadow.tint(Colors::rgb(0x000000, 0.3));
    shadow.drawOnto(painter, {0, shadowDrop(size)});
    Mark::paintMark(painter, mark, {}, 1, style);
    painter.restore();
}

QImage render(AppIcon style, int pixels)
{
    if (pixels <= 0)
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage's pixels are uninitialised.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, pixels, style);
    return image;
}

} // namespace velmora::IconArt
