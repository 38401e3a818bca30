/*
 * Splits packed integers into bytes and scales them to the 0 to 1 range that QColor's float
 * constructor takes.
 */
#include "ui/kit/colors.hpp"

namespace velmora::Colors {

QColor rgb(std::uint32_t value, double alpha)
{
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                            float((value & 0xFF) / 255.0), float(alpha));
}

QColor dynamic(std::uint32_t light, std::uint32_t dark, bool isDark, double lightAlpha, double darkAlpha)
{
    return isDark ? rgb(dark, darkAlpha) : rgb(light, lightAlpha);
}

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha already there: 0.5 at opacity 0.5 becomes 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace velmora::Colors
