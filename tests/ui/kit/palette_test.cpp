/*
 * Checks colours from the bottom up: building them from numbers, choosing the light or dark value,
 * the palette of each appearance, the tints, and the theme that hands the palette out. Expected
 * values are mostly built with Colors::rgb, which the first test pins against raw channel values.
 * The theme here is a local one, so switching it does not touch the shared instance.
 */
#include <cstdint>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/colors.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/theme.hpp"

namespace velmora {
namespace {

TEST(Colors, RgbTakesTheLowest24BitsAsSrgbBytes)
{
    const QColor c = Colors::rgb(0x38BDF8);
    // The quotient is narrowed to float because the channel is kept no finer; the plain double
    // would not compare equal.
    EXPECT_DOUBLE_EQ(c.redF(), float(56 / 255.0));
    EXPECT_DOUBLE_EQ(c.greenF(), float(189 / 255.0));
    EXPECT_DOUBLE_EQ(c.blueF(), float(248 / 255.0));
    EXPECT_EQ(c.alphaF(), 1.0f);
    // Whatever lies above bit 23 is dropped and does not become alpha: 0x1000000 is plain black.
    EXPECT_EQ(Colors::rgb(0xFF38BDF8), c);
    EXPECT_EQ(Colors::rgb(0x1000000), Colors::rgb(0x000000));
}

TEST(Colors, DynamicTakesTheDarkPairOnlyInTheDarkAppearance)
{
    struct Case {
        bool dark;
        std::uint32_t rgb;
        double alpha;
    };
    // The light value is passed below with 0xAA in its top byte, which must not leak into the
    // result; opacity comes only from the two separate arguments.
    for (const Case c : {Case{false, 0x248A3D, 0.5}, Case{true, 0x30D158, 0.75}}) {
        const QColor got = Colors::dynamic(0xAA248A3D, 0x30D158, c.dark, 0.5, 0.75);
        EXPECT_EQ(got, Colors::rgb(c.rgb, c.alpha)) << c.dark;
    }
}

TEST(Palette, HoverAndActiveAreTheLabelColourNeverTheAccent)
{
    for (bool dark : {false, true}) {
        const Palette p = Palette::of(dark);
        EXPECT_EQ(p.hover, Colors::withOpacity(p.foreground, 0.06)) << dark;
        EXPECT_EQ(p.active, Colors::withOpacity(p.foreground, 0.1)) << dark;
        // rgb() leaves the opacity out, so this compares the bare colours.
        EXPECT_EQ(p.hover.rgb(), p.foreground.rgb());
        EXPECT_NE(p.hover.rgb(), p.primary.rgb());
        EXPECT_LT(p.hover.alphaF(), 0.1f);
    }
    // The label colour darkens a light surface and lightens a dark one.
    EXPECT_LT(Palette::of(false).foreground.lightness(), 50);
    EXPECT_GT(Palette::of(true).foreground.lightness(), 200);
}

TEST(Tints, AreTwoStopsTopFirst)
{
    const std::pair<Tints::Stops, Tints::Stops> cases[] = {
        {Tints::account, {0x38BDF8, 0x2563EB}},
        {Tints::bot, {0x34D399, 0x0D9488}},
        {Tints::shortcut, {0xF472B6, 0xC026D3}},
        {Tints::phone, {0xA1A1AA, 0x3F3F46}},
    };
    for (const auto& [tint, stops] : cases) {
        // The stops are pinned first, so the colours below are checked against known numbers and
        // in the same order.
        EXPECT_EQ(tint, stops);
        const QList<QColor> colors = Tint::colors(tint);
        ASSERT_EQ(colors.size(), 2);
        EXPECT_EQ(colors[0], Colors::rgb(stops[0]));
        EXPECT_EQ(colors[1], Colors::rgb(stops[1]));
    }
}

TEST(Theme, SwitchesEveryColourWithTheAppearanceAndTellsOnlyOfAChange)
{
    Theme theme(nullptr);
    QSignalSpy changed(&theme, &Theme::darkChanged);
    // A new theme is light, so setting light again is no change and must stay silent.
    theme.setDark(false);
    EXPECT_EQ(changed.count(), 0);
    theme.setDark(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(theme.card(), Palette::of(true).card);
    EXPECT_EQ(theme.primary(), Colors::rgb(0x0A84FF));
    theme.setDark(false);
    EXPECT_EQ(theme.primary(), Colors::rgb(0x007AFF));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace velmora
