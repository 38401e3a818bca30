#include <gtest/gtest.h>

#include "ui/kit/pixels.hpp"

namespace velmora {
namespace {

QImage blankCover(int w, int h)
{
    QImage cover(w, h, QImage::Format_Alpha8);
    cover.fill(0);
    return cover;
}

int at(const QImage& cover, int x, int y)
{
    return cover.constScanLine(y)[x];
}

TEST(Pixels, StrokeCoversItsWidthWithRoundEndsAndNeverAddsUp)
{
    QImage cover = blankCover(40, 20);
    // Four pixels wide along y = 10, from x = 10 to 30.
    Pixels::stroke(cover, {QPointF(10, 10), QPointF(20, 10), QPointF(30, 10)}, 4);
    for (const auto& [y, expected] : {std::pair{7, 0}, {8, 255}, {9, 255}, {10, 255}, {11, 255}, {12, 0}})
        EXPECT_EQ(at(cover, 20, y), expected) << y;
    // Round ends: the line goes on half its width beyond x = 30, but a square end's corner is cut.
    EXPECT_EQ(at(cover, 30, 10), 255);
    EXPECT_LT(at(cover, 31, 8), 128);
    EXPECT_EQ(at(cover, 33, 10), 0);
    // The joint at x = 20 is covered by two pieces and stays at full cover, as does a second pass.
    Pixels::stroke(cover, {QPointF(10, 10), QPointF(30, 10)}, 4);
    EXPECT_EQ(at(cover, 20, 9), 255);
    // An edge half covered: the pixel centre sits on it.
    QImage edge = blankCover(20, 20);
    Pixels::stroke(edge, {QPointF(2, 10.5), QPointF(18, 10.5)}, 4);
    EXPECT_NEAR(at(edge, 10, 12), 128, 1);
}

TEST(Pixels, AddingSaturatesAndFadingKeepsTheInside)
{
    QImage image(8, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(200, 100, 0, 200));
    QImage cover = blankCover(8, 1);
    cover.scanLine(0)[0] = 255;
    cover.scanLine(0)[1] = 128;
    Pixels::add(image, cover, qRgb(255, 255, 255), 0.5);
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 228, 128, 255));  // 200 + 128 saturates
    EXPECT_EQ(image.pixel(1, 0), qRgba(255, 164, 64, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgba(200, 100, 0, 200));  // not covered, unchanged

    QImage disc(21, 21, QImage::Format_ARGB32_Premultiplied);
    disc.fill(qRgba(255, 255, 255, 255));
    Pixels::fadeOut(disc, QPointF(10.5, 10.5), 4, 8);
    EXPECT_EQ(qAlpha(disc.pixel(10, 10)), 255);
    EXPECT_EQ(qAlpha(disc.pixel(14, 10)), 255);     // 4 from the centre: inside
    EXPECT_NEAR(qAlpha(disc.pixel(16, 10)), 128, 1);  // 6 from the centre: halfway through the fade
    EXPECT_EQ(qAlpha(disc.pixel(19, 10)), 0);
}

TEST(Pixels, RingRunsClockwiseFromItsTurn)
{
    const Pixels::Ring ring({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 0)}, 0);
    EXPECT_EQ(ring.at(1, 0), qRgb(255, 0, 0));    // 3 o'clock
    EXPECT_EQ(ring.at(0, 1), qRgb(0, 0, 255));    // 6 o'clock: a quarter turn clockwise on screen
    EXPECT_EQ(ring.at(-1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(ring.at(0, -1), qRgb(255, 255, 0));
    const QRgb between = ring.at(1, 1);  // halfway from red to blue
    EXPECT_NEAR(qRed(between), 128, 2);
    EXPECT_NEAR(qBlue(between), 128, 2);
    const Pixels::Ring turned({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 0)}, 90);
    EXPECT_EQ(turned.at(0, 1), qRgb(255, 0, 0));
}

} // namespace
} // namespace velmora
