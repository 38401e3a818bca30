#include "ui/kit/brand_items.hpp"

#include <QtQml/qqmlinfo.h>

#include "ui/kit/glow_field.hpp"
#include "ui/kit/mark_drawing.hpp"

namespace velmora {

QString StyledPicture::styleName() const
{
    return QString::fromUtf8(rawValue(style_));
}

void StyledPicture::setStyleName(const QString& name)
{
    const std::optional<AppIcon> style = appIconFrom(name.toStdString());
    if (!style) {
        qmlWarning(this) << "unknown icon style \"" << name << "\" (glow, black or white)";
        return;
    }
    if (change(style_, *style))
        emit styleChanged();
}

void MarkItem::setGazeX(qreal value)
{
    if (change(gazeX_, value))
        emit gazeXChanged();
}

void MarkItem::setGazeY(qreal value)
{
    if (change(gazeY_, value))
        emit gazeYChanged();
}

void MarkItem::setBlink(qreal value)
{
    if (change(blink_, value))
        emit blinkChanged();
}

void MarkItem::paintPicture(QPainter& painter, qreal size)
{
    Mark::paintMark(painter, size, {gazeX_, gazeY_}, blink_, style());
}

void GlowFieldItem::paintPicture(QPainter& painter, qreal size)
{
    Glow::paintGlow(painter, size, GlowFrame::current());
}

} // namespace velmora
