#pragma once

#include <cstdint>

#include <QColor>

// Colours from 0xRRGGBB values, and the light/dark pair rule every dynamic colour follows.
namespace velmora::Colors {

// The sRGB colour of the lowest 24 bits of `value` (bits above are ignored), at `alpha`.
QColor rgb(std::uint32_t value, double alpha = 1.0);

// The light value and alpha unless the appearance is dark; an appearance that is neither light
// nor dark (none) counts as light.
QColor dynamic(std::uint32_t light, std::uint32_t dark, bool isDark, double lightAlpha = 1.0, double darkAlpha = 1.0);

// `color` with its alpha multiplied by `opacity` (a SwiftUI `.opacity` on a colour).
QColor withOpacity(QColor color, double opacity);

} // namespace velmora::Colors
