/*
 * Checks which colours and symbols each badge style gets, in light and dark. Badge foregrounds are
 * compared with fixed values or palette entries; the callout test then builds on badgeFg() for its
 * expected tone, so a wrong foreground shows in the first test and not in the second. The last
 * test covers the conversion between the C++ styles and the integers used by QML.
 */
#include <optional>

#include <gtest/gtest.h>

#include "ui/kit/colors.hpp"
#include "ui/kit/kit_enums.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/tones.hpp"

namespace velmora {
namespace {

TEST(Tones, BadgeForegroundPerToneAndAppearance)
{
    const Palette light = Palette::of(false), dark = Palette::of(true);
    // Success and warning have colours of their own; danger, neutral and info must follow the
    // palette, so their expected values are read from it.
    const struct {
        BadgeStyle style;
        QColor light, dark;
    } cases[] = {
        {BadgeStyle::success, Colors::rgb(0x248A3D), Colors::rgb(0x30D158)},
        {BadgeStyle::danger, light.destructive, dark.destructive},
        {BadgeStyle::neutral, light.muted, dark.muted},
        {BadgeStyle::warning, Colors::rgb(0xB25000), Colors::rgb(0xFFB340)},
        {BadgeStyle::info, light.primary, dark.primary},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tones::badgeFg(c.style, false), c.light) << int(c.style);
        EXPECT_EQ(Tones::badgeFg(c.style, true), c.dark) << int(c.style);
        // The fill is the foreground at 12 % opacity; a callout's fill uses 10 % of its own tone
        // instead.
        EXPECT_EQ(Tones::badgeFill(c.style, false), Colors::withOpacity(c.light, 0.12));
    }
    // The badge's own green and orange, not the theme's.
    EXPECT_NE(Tones::badgeFg(BadgeStyle::success, false), light.success);
    EXPECT_NE(Tones::badgeFg(BadgeStyle::warning, false), light.warning);
}

TEST(Tones, CalloutToneAndSymbol)
{
    // Only danger and info have a symbol of their own, the other three share the triangle. Warning
    // is the one style whose callout tone differs from its badge foreground.
    const struct {
        BadgeStyle style;
        const char* symbol;
        bool themeWarning;  // tinted with the theme's orange rather than the badge foreground
    } cases[] = {
        {BadgeStyle::success, "exclamationmark.triangle.fill", false},
        {BadgeStyle::danger, "exclamationmark.circle.fill", false},
        {BadgeStyle::neutral, "exclamationmark.triangle.fill", false},
        {BadgeStyle::warning, "exclamationmark.triangle.fill", true},
        {BadgeStyle::info, "info.circle.fill", false},
    };
    for (bool dark : {false, true}) {
        for (const auto& c : cases) {
            EXPECT_EQ(Tones::calloutSymbol(c.style), c.symbol);
            const QColor expected = c.themeWarning ? Palette::of(dark).warning : Tones::badgeFg(c.style, dark);
            EXPECT_EQ(Tones::calloutTone(c.style, dark), expected) << int(c.style) << dark;
            EXPECT_EQ(Tones::calloutFill(c.style, dark), Colors::withOpacity(expected, 0.1));
        }
    }
}

TEST(Tones, StatusDotIsGreyUntilDecided)
{
    for (bool dark : {false, true}) {
        const Palette p = Palette::of(dark);
        // No value yet is a third state beside true and false, so it must not take the colour of
        // false.
        EXPECT_EQ(Tones::statusDot(std::nullopt, dark), p.tertiary);
        EXPECT_EQ(Tones::statusDot(true, dark), p.success);
        EXPECT_EQ(Tones::statusDot(false, dark), p.warning);
    }
}

TEST(Tones, QmlStylesKeepTheOrderAndOutOfRangeIsNeutral)
{
    EXPECT_EQ(BadgeStyles::from(BadgeStyles::Warning), BadgeStyle::warning);
    EXPECT_EQ(BadgeStyles::from(BadgeStyles::Info), BadgeStyle::info);
    // The styles arrive from QML as plain integers, so values on both sides of the range must give
    // a usable style.
    EXPECT_EQ(BadgeStyles::from(-1), BadgeStyle::neutral);
    EXPECT_EQ(BadgeStyles::from(5), BadgeStyle::neutral);
    EXPECT_EQ(BadgeStyles::to(BadgeStyle::danger), BadgeStyles::Danger);
}

} // namespace
} // namespace velmora
