/*
 * Chooses the colours and symbols of status tones in plain functions, then wraps these in two
 * small QML objects. ToneRules and DotRules store only an int; their getters convert it, ask the
 * shared Theme for the appearance where a colour is wanted, and compute the result afresh. Both
 * pass the Theme's darkChanged on as their own changed, so bindings reread after a switch of
 * appearance as well as after a new input.
 */
#include "ui/kit/tones.hpp"

#include "ui/kit/colors.hpp"
#include "ui/kit/kit_enums.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/theme.hpp"

namespace velmora {

namespace Tones {

QColor badgeFg(BadgeStyle style, bool dark)
{
    const Palette p = Palette::of(dark);
    switch (style) {
    case BadgeStyle::success:
        return Colors::dynamic(0x248A3D, 0x30D158, dark);
    case BadgeStyle::danger:
        return p.destructive;
    case BadgeStyle::neutral:
        return p.muted;
    case BadgeStyle::warning:
        return Colors::dynamic(0xB25000, 0xFFB340, dark);
    case BadgeStyle::info:
        return p.primary;
    }
    // Reached only by a value that has no case above; it is coloured like neutral.
    return p.muted;
}

QColor badgeFill(BadgeStyle style, bool dark)
{
    return Colors::withOpacity(badgeFg(style, dark), 0.12);
}

QColor calloutTone(BadgeStyle style, bool dark)
{
    // Only warning differs from the badge: danger, for example, gives the destructive colour in
    // both.
    return style == BadgeStyle::warning ? Palette::of(dark).warning : badgeFg(style, dark);
}

QColor calloutFill(BadgeStyle style, bool dark)
{
    return Colors::withOpacity(calloutTone(style, dark), 0.1);
}

std::string_view calloutSymbol(BadgeStyle style)
{
    switch (style) {
    case BadgeStyle::danger:
        return "exclamationmark.circle.fill";
    case BadgeStyle::info:
        return "info.circle.fill";
    default:
        return "exclamationmark.triangle.fill";
    }
}

QColor statusDot(std::optional<bool> ok, bool dark)
{
    const Palette p = Palette::of(dark);
    if (!ok)
        return p.tertiary;
    return *ok ? p.success : p.warning;
}

} // namespace Tones

ToneRules::ToneRules(QObject* parent) : QObject(parent), style_(BadgeStyles::Neutral)
{
    // Naming this object as the receiver lets Qt drop the connection when it is destroyed, even if
    // the Theme lives on.
    connect(Theme::instance(), &Theme::darkChanged, this, &ToneRules::changed);
}

void ToneRules::setStyle(int style)
{
    if (style_ == style)
        return;
    style_ = style;
    emit changed();
}

QColor ToneRules::fg() const
{
    return Tones::badgeFg(BadgeStyles::from(style_), Theme::instance()->dark());
}

QColor ToneRules::badgeFill() const
{
    return Tones::badgeFill(BadgeStyles::from(style_), Theme::instance()->dark());
}

QColor ToneRules::calloutFill() const
{
    return Tones::calloutFill(BadgeStyles::from(style_), Theme::instance()->dark());
}

QColor ToneRules::calloutTone() const
{
    return Tones::calloutTone(BadgeStyles::from(style_), Theme::instance()->dark());
}

QString ToneRules::calloutSymbol() const
{
    const auto name = Tones::calloutSymbol(BadgeStyles::from(style_));
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

DotRules::DotRules(QObject* parent) : QObject(parent), ok_(Verdict::Unknown)
{
    connect(Theme::instance(), &Theme::darkChanged, this, &DotRules::changed);
}

void DotRules::setOk(int ok)
{
    if (ok_ == ok)
        return;
    ok_ = ok;
    emit changed();
}

QColor DotRules::color() const
{
    // Stays empty for Unknown and for any int other than Yes and No, which gives the tertiary
    // colour.
    std::optional<bool> ok;
    if (ok_ == Verdict::Yes)
        ok = true;
    else if (ok_ == Verdict::No)
        ok = false;
    return Tones::statusDot(ok, Theme::instance()->dark());
}

} // namespace velmora
