/*
 * Checks the menu bar glyph pixel by pixel: its size and scale, its single colour with soft edges,
 * its mirror symmetry, and how dimming or another colour changes it. The plain black image serves
 * as the reference for the other two.
 */
#include <gtest/gtest.h>

#include "ui/kit/menu_bar_icon.hpp"

namespace velmora {
namespace {

TEST(MenuBarIcon, IsAnOpaqueBlackGlyphOf18PointsAtScale2)
{
    const QImage glyph = MenuBarIcon::image(false);
    ASSERT_EQ(glyph.size(), QSize(36, 36));
    EXPECT_EQ(glyph.devicePixelRatio(), 2);
    EXPECT_EQ(glyph.deviceIndependentSize(), QSizeF(18, 18));
    // Inside the left bar, the roof's apex, and empty space between the bars.
    EXPECT_EQ(glyph.pixelColor(13, 23), QColor(Qt::black));
    EXPECT_EQ(glyph.pixelColor(18, 7), QColor(Qt::black));
    EXPECT_EQ(glyph.pixelColor(18, 24).alpha(), 0);
    // Counts partly covered pixels; a glyph with hard edges would leave this at 0.
    int partial = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            // Colour is compared only where there is some cover, since a fully transparent pixel
            // shows none.
            const QColor c = glyph.pixelColor(x, y);
            if (c.alpha() > 0)
                EXPECT_EQ(c.rgb() & 0xFFFFFF, 0u) << x << "," << y;  // black, edges included
            partial += c.alpha() > 0 && c.alpha() < 255;
            // The glyph mirrors itself about its middle (x = 9 points).
            EXPECT_NEAR(c.alpha(), glyph.pixelColor(35 - x, y).alpha(), 1) << x << "," << y;
        }
    EXPECT_GT(partial, 0);  // antialiased
}

TEST(MenuBarIcon, DimmedKeepsTheShapeAtAlmostHalfTheAlpha)
{
    const QImage full = MenuBarIcon::image(false);
    const QImage dimmed = MenuBarIcon::image(true);
    const QImage white = MenuBarIcon::image(false, Qt::white);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            const int alpha = full.pixelColor(x, y).alpha();
            // A solid pixel goes from 255 to about 114.75; the tolerance of 1 allows for rounding.
            EXPECT_NEAR(dimmed.pixelColor(x, y).alpha(), alpha * 0.45, 1) << x << "," << y;
            // Colour must not affect cover, so this match is exact.
            EXPECT_EQ(white.pixelColor(x, y).alpha(), alpha) << x << "," << y;
        }
    EXPECT_EQ(white.pixelColor(13, 23), QColor(Qt::white));
}

} // namespace
} // namespace velmora
