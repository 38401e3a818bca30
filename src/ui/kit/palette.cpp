/*
 * Builds the full set of interface colours for a light or dark appearance. Text, fills and borders
 * are black or white at some alpha, so they tint whatever surface lies beneath, while most of the
 * others pick one of two fixed values. Nothing is cached, so a change of appearance needs a new
 * Palette.
 */
#include "ui/kit/palette.hpp"

#include "ui/kit/colors.hpp"

namespace velmora {

namespace {

// The label colour at `alpha`: black on light surfaces, white on dark ones.
QColor label(bool dark, double alpha)
{
    return Colors::rgb(dark ? 0xFFFFFF : 0x000000, alpha);
}

} // namespace

Palette Palette::of(bool dark)
{
    using Colors::dynamic;
    Palette p;
    p.card = label(dark, dark ? 0.05 : 0.04);
    p.fill = label(dark, dark ? 0.08 : 0.06);
    p.border = label(dark, 0.1);
    p.foreground = label(dark, 0.85);
    p.muted = label(dark, dark ? 0.55 : 0.5);
    // The light value comes first in these pairs, the dark one second.
    p.primary = dynamic(0x007AFF, 0x0A84FF, dark);
    p.success = dynamic(0x28CD41, 0x32D74B, dark);
    p.destructive = dynamic(0xFF3B30, 0xFF453A, dark);
    p.warning = dynamic(0xFF9500, 0xFF9F0A, dark);
    // Derived from foreground, as focusRing is from primary, so the source must be assigned
    // earlier.
    p.hover = Colors::withOpacity(p.foreground, 0.06);
    p.active = Colors::withOpacity(p.foreground, 0.1);

    p.tertiary = label(dark, dark ? 0.25 : 0.26);
    p.window = dynamic(0xECECEC, 0x292929, dark);
    // Translucent white in dark mode, but solid white in light.
    p.control = dark ? label(true, 0.16) : Colors::rgb(0xFFFFFF);
    p.controlBorder = label(dark, dark ? 0.08 : 0.14);
    p.popover = dynamic(0xF7F7F7, 0x333333, dark);
    p.onPrimary = Colors::rgb(0xFFFFFF);
    p.focusRing = Colors::withOpacity(p.primary, 0.5);
    p.dim = Colors::rgb(0x000000, dark ? 0.45 : 0.2);
    p.blue = dynamic(0x007AFF, 0x0A84FF, dark);
    p.purple = dynamic(0xAF52DE, 0xBF5AF2, dark);
    p.pink = dynamic(0xFF2D55, 0xFF375F, dark);
    p.indigo = dynamic(0x5856D6, 0x5E5CE6, dark);
    p.gray = dynamic(0x8E8E93, 0x8E8E93, dark);
    return p;
}

} // namespace velmora
