/*
 * Paints BotAvatar into tiles in memory and reads single pixels back, which covers the stretching,
 * the cut corners, the missing picture and the built-in artwork.
 */
#include <gtest/gtest.h>

#include "ui/kit/bot_avatar.hpp"
#include "ui/kit/pictures.hpp"

namespace velmora {
namespace {

using test::at;
using test::picture;

TEST(BotAvatar, StretchesThePictureIntoTheTileAndCutsItsCorners)
{
    // Wider than high, red on the left and blue on the right.
    QImage wide(40, 10, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            wide.setPixelColor(x, y, Qt::red);
    // The 40 × 10 source is stretched by 1.6 across and 6.4 down, so its colour seam at x = 20
    // lands at 32; the samples at 16 and 48 keep well clear of any blending there.
    const QImage tile = picture(64, [&](QPainter& p) { BotAvatar::paint(p, 64, wide); });
    EXPECT_EQ(at(tile, 16, 4), QColor(Qt::red));  // filled to the top: not letterboxed
    EXPECT_EQ(at(tile, 16, 60), QColor(Qt::red));
    EXPECT_EQ(at(tile, 48, 32), QColor(Qt::blue));
    for (const QPointF& corner : {QPointF(0, 0), QPointF(63, 0), QPointF(0, 63), QPointF(63, 63)})
        EXPECT_EQ(at(tile, corner.x(), corner.y()).alpha(), 0);
}

TEST(BotAvatar, WithoutAPictureTheTileStaysEmpty)
{
    const QImage tile = picture(32, [](QPainter& p) { BotAvatar::paint(p, 32, QImage()); });
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(tile.pixelColor(x, y).alpha(), 0);
}

TEST(BotAvatar, ShipsASquareOpaquePicture)
{
    const QImage& art = BotAvatar::picture();
    EXPECT_EQ(art.size(), QSize(BotAvatar::pictureSide, BotAvatar::pictureSide));
    EXPECT_EQ(art.pixelColor(0, 0).alpha(), 255);
    // Comparing addresses rather than pixels requires picture() to return the same shared image on
    // both calls.
    EXPECT_EQ(&BotAvatar::picture(), &art);
}

} // namespace
} // namespace velmora
