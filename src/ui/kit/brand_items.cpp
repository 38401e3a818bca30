/*
 * Exposes the kit's painting functions as QML items: paintPicture() passes an item's current
 * property values to the matching painter, so the drawing itself stays outside the items. Setters
 * go through change() and emit their notify signal only when it returns true, which keeps bindings
 * from being woken by assignments it reports as no change.
 */
#include "ui/kit/brand_items.hpp"

#include <QPainter>
#include <QtQml/qqmlinfo.h>

#include "ui/kit/bot_avatar.hpp"
#include "ui/kit/glow_field.hpp"
#include "ui/kit/icon_art.hpp"
#include "ui/kit/mark_drawing.hpp"
#include "ui/kit/menu_bar_icon.hpp"
#include "ui/kit/orb_frame.hpp"

namespace velmora {

// Converted on every read, since just the enum value is stored and no second copy of the name has
// to be kept in step.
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
    // Gaze and blink are passed on as they were set; no range is enforced on this side.
    Mark::paintMark(painter, size, {gazeX_, gazeY_}, blink_, style());
}

void GlowFieldItem::paintPicture(QPainter& painter, qreal size)
{
    // The frame is fetched at paint time, as the item holds no glow state of its own.
    Glow::paintGlow(painter, size, GlowFrame::current());
}

void IconArtItem::paintPicture(QPainter& painter, qreal size)
{
    IconArt::paint(painter, size, style());
}

void BotAvatarItem::paintPicture(QPainter& painter, qreal size)
{
    BotAvatar::paint(painter, size, BotAvatar::picture());
}

void MenuBarGlyphItem::setDimmed(bool dimmed)
{
    if (change(dimmed_, dimmed))
        emit dimmedChanged();
}

void MenuBarGlyphItem::setColor(const QColor& color)
{
    if (change(color_, color))
        emit colorChanged();
}

void MenuBarGlyphItem::paintPicture(QPainter& painter, qreal size)
{
    // Dimming acts through the painter's opacity, so color_ still reads back exactly as the caller
    // set it.
    painter.setOpacity(dimmed_ ? MenuBarIcon::dimmedOpacity : 1);
    MenuBarIcon::paintGlyph(painter, size, color_);
}

void OrbFrameItem::setT(qreal t)
{
    if (change(t_, t))
        emit tChanged();
}

void OrbFrameItem::paintPicture(QPainter& painter, qreal size)
{
    Orb::paintFrame(painter, size, t_);
}

// A multiple of the item's size, not a length.
qreal OrbFrameItem::extent() const
{
    return Orb::pictureRatio;
}

} // namespace velmora
