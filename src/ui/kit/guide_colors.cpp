/*
 * Supplies the colours of a desktop picture from fixed RGB values and the theme's accent. Nothing
 * is stored here: getters that depend on the appearance or the accent ask the Theme singleton at
 * each call, while the static ones give the same colours at all times. QML bindings to the former
 * reread them on `changed`, which passes on the theme's darkChanged.
 */
#include "ui/kit/guide_colors.hpp"

#include "ui/kit/colors.hpp"
#include "ui/kit/theme.hpp"

namespace velmora {

GuideColors::GuideColors(QObject* parent) : QObject(parent)
{
    connect(Theme::instance(), &Theme::darkChanged, this, &GuideColors::changed);
}

bool GuideColors::dark() const
{
    return Theme::instance()->dark();
}

QList<QColor> GuideColors::windowButtons()
{
    return {Colors::rgb(0xFF5F57), Colors::rgb(0xFEBC2E), Colors::rgb(0x28C840)};
}

QList<QColor> GuideColors::settingsIcons()
{
    return {Colors::rgb(0x8E8E93), Colors::rgb(0x0A84FF), Colors::rgb(0x34C759), Colors::rgb(0xFF9F0A),
            Colors::rgb(0x8E8E93)};
}

QColor GuideColors::privacyIcon()
{
    return Colors::rgb(0x0A84FF);
}

QColor GuideColors::warningFill() const
{
    return Colors::dynamic(0xFFCC00, 0xFFD60A, dark());
}

QColor GuideColors::warningMark()
{
    // Slightly see-through, so a little of the fill beneath tints the black.
    return Colors::rgb(0x000000, 0.85);
}

// The materials stand for blurred, tinted glass: without the blur, a nearly opaque tint of it.
QColor GuideColors::material() const
{
    return Colors::dynamic(0xF6F6F6, 0x323234, dark(), 0.94, 0.94);
}

QColor GuideColors::bar() const
{
    return Colors::dynamic(0xF4F4F4, 0x2A2A2C, dark(), 0.92, 0.92);
}

QColor GuideColors::washFrom() const
{
    return Colors::withOpacity(Theme::instance()->primary(), 0.1);
}

QColor GuideColors::washTo() const
{
    return Colors::withOpacity(Theme::instance()->primary(), 0.02);
}

} // namespace velmora
