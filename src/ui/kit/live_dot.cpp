/*
 * Turns the dot's flags and the current palette into a colour and a pulse. The QML object stores
 * no result: it recomputes on each read, and one signal covers all its properties.
 */
#include "ui/kit/live_dot.hpp"

#include "ui/kit/theme.hpp"

namespace velmora {

LiveDots::Tone LiveDots::tone(bool live, bool failed)
{
    if (live)
        return Tone::green;
    return failed ? Tone::red : Tone::orange;
}

QColor LiveDots::color(Tone tone, const Palette& palette)
{
    switch (tone) {
    case Tone::green:
        return palette.success;
    case Tone::red:
        return palette.destructive;
    case Tone::orange:
        break;
    }
    return palette.warning;
}

bool LiveDots::pulses(bool live, bool reduceMotion, bool windowVisible)
{
    return live && !reduceMotion && windowVisible;
}

LiveDotRules::LiveDotRules(QObject* parent) : QObject(parent)
{
    // The colour is read from the theme's palette, so a dark-mode switch changes it without any
    // setter being called.
    connect(Theme::instance(), &Theme::darkChanged, this, &LiveDotRules::changed);
}

QColor LiveDotRules::color() const
{
    return LiveDots::color(LiveDots::tone(live_, failed_), Theme::instance()->palette());
}

void LiveDotRules::set(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    emit changed();
}

} // namespace velmora
