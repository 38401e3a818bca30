/*
 * Keeps the palette of the current appearance, light at first, and builds the gradient colours,
 * which do not depend on it.
 */
#include "ui/kit/theme.hpp"

#include "ui/kit/colors.hpp"
#include "ui/kit/shared_instance.hpp"

namespace velmora {

Theme::Theme(QObject* parent) : QObject(parent), palette_(Palette::of(false)) {}

Theme* Theme::instance()
{
    return sharedInstance<Theme>();
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<Theme>();
}

void Theme::setDark(bool dark)
{
    if (dark_ == dark)
        return;
    dark_ = dark;
    // Replaced before the signal, since bindings reread the colours while it is emitted.
    palette_ = Palette::of(dark);
    emit darkChanged();
}

Tint* Tint::create(QQmlEngine*, QJSEngine*)
{
    return sharedForEngine<Tint>();
}

QList<QColor> Tint::colors(const Tints::Stops& stops)
{
    return {Colors::rgb(stops[0]), Colors::rgb(stops[1])};
}

} // namespace velmora
