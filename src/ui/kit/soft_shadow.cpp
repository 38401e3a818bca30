/*
 * Paints a rounded rectangle into an image, blurs it and keeps the result for later paints. The
 * property setters emit the shared changed signal, which schedules a repaint. paint recovers the
 * shape's size from the item's size and spread, and calls render only when its cache key differs.
 */
#include "ui/kit/soft_shadow.hpp"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include "ui/kit/blur.hpp"

namespace velmora {

SoftShadow::SoftShadow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &SoftShadow::changed, this, [this] { update(); });
}

qreal SoftShadow::spread() const
{
    // Blur 6 with offsets 0 and 3 gives 9 + 3 = 12. The larger offset counts on all sides, so the
    // item stays centred on the shape.
    return std::ceil(blur_ * 1.5 + std::max(std::abs(offsetX_), std::abs(offsetY_)));
}

void SoftShadow::set(qreal& field, qreal value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

void SoftShadow::setRadius(qreal v)
{
    set(radius_, v);
}

void SoftShadow::setBlur(qreal v)
{
    set(blur_, v);
}

void SoftShadow::setOffsetX(qreal v)
{
    set(offsetX_, v);
}

void SoftShadow::setOffsetY(qreal v)
{
    set(offsetY_, v);
}

void SoftShadow::setColor(const QColor& v)
{
    if (color_ == v)
        return;
    color_ = v;
    emit changed();
}

QImage SoftShadow::render(QSizeF shape, qreal radius, qreal blur, QPointF offset, const QColor& color, qreal spread,
                          qreal scale)
{
    // A 100 by 40 shape with spread 12 at scale 2 needs 248 by 128 pixels.
    const QSize pixels(int(std::ceil((shape.width() + 2 * spread) * scale)),
                       int(std::ceil((shape.height() + 2 * spread) * scale)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(spread, spread) + offset, shape), radius, radius);
        p.fillPath(path, color);
    }
    // The blur runs on device pixels, so its deviation is scaled as the drawing was.
    Blur::gaussian(image, Blur::sigmaOf(blur) * scale);
    // Set only after painting: a painter on an image that already had this ratio would apply the
    // scale a second time.
    image.setDevicePixelRatio(scale);
    return image;
}

void SoftShadow::paint(QPainter* painter)
{
    const qreal s = spread();
    const QSizeF shape(width() - 2 * s, height() - 2 * s);
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The key needs no spread, since that follows from the blur and the offsets.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(radius_)
                            .arg(blur_)
                            .arg(offsetX_)
                            .arg(offsetY_)
                            .arg(color_.rgba())
                            .arg(scale);
    if (key != cacheKey_) {
        cache_ = render(shape, radius_, blur_, QPointF(offsetX_, offsetY_), color_, s, scale);
        cacheKey_ = key;
    }
    if (!cache_.isNull())
        painter->drawImage(QPointF(0, 0), cache_);
}

} // namespace velmora
