/*
 * Picks the drawing's palette from the theme's dark flag at each read and caches no colour, so a
 * theme switch needs only a signal.
 */
#include "ui/kit/phone_colors.hpp"

#include "ui/kit/colors.hpp"
#include "ui/kit/theme.hpp"

namespace velmora {

PhoneColors::Set PhoneColors::of(bool dark)
{
    using Colors::dynamic;
    return {dynamic(0xF2F2F7, 0x000000, dark), dynamic(0xFFFFFF, 0x1C1C1E, dark), dynamic(0x007AFF, 0x0A84FF, dark),
            dynamic(0x34C759, 0x30D158, dark)};
}

PhoneColors::PhoneColors(QObject* parent) : QObject(parent)
{
    // Forwarding the signal makes QML bindings read the four properties again, and those reads go
    // through current().
    connect(Theme::instance(), &Theme::darkChanged, this, &PhoneColors::changed);
}

PhoneColors::Set PhoneColors::current()
{
    return of(Theme::instance()->dark());
}

QColor PhoneColors::gray()
{
    return Colors::rgb(0x8E8E93);
}

QColor PhoneColors::body()
{
    return Colors::rgb(0x1C1C1E);
}

QColor PhoneColors::island()
{
    return Colors::rgb(0x000000);
}

QColor PhoneColors::rim()
{
    return Colors::rgb(0xFFFFFF, 0.14);
}

} // namespace velmora
