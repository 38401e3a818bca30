/*
 * Converts badge tones between QML and C++ by plain casts, which the compile-time assertion keeps
 * valid by tying both orders together.
 */
#include "ui/kit/kit_enums.hpp"

namespace velmora::BadgeStyles {

static_assert(int(BadgeStyle::success) == Success && int(BadgeStyle::danger) == Danger &&
              int(BadgeStyle::neutral) == Neutral && int(BadgeStyle::warning) == Warning &&
              int(BadgeStyle::info) == Info);

BadgeStyle from(int style)
{
    // Relies on Success being the first value and Info the last.
    if (style < Success || style > Info)
        return BadgeStyle::neutral;
    return BadgeStyle(style);
}

int to(BadgeStyle style)
{
    return int(style);
}

} // namespace velmora::BadgeStyles
