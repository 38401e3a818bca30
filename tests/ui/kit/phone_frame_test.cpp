#include <gtest/gtest.h>

#include "pictures.hpp"
#include "ui/kit/phone_frame.hpp"

namespace velmora {
namespace {

using test::at;
using test::distance;
using test::picture;

TEST(PhoneFrame, TheScreenLiesInsideTheBodyWithRoundedCorners)
{
    EXPECT_TRUE(PhoneFrame::body().contains(PhoneFrame::screen()));
    EXPECT_EQ(PhoneFrame::screen().boundingRect(), QRectF(5, 5, 146, 306));
    EXPECT_EQ(PhoneFrame::body().boundingRect(), QRectF(0, 0, 156, 316));
}

// The bezel covers the screen's corners with the body's colour and leaves the screen and what lies
// outside the body untouched; the rim runs along the body's edge only.
TEST(PhoneFrame, TheBezelPaintsTheScreensCornersInTheBodysColour)
{
    const QColor body(28, 28, 30);
    const QColor rim(255, 255, 255, 36);
    const QImage image = picture(320, [&](QPainter& p) { PhoneFrame::paintBezel(p, body, rim); });
    struct Case {
        double x, y;
        const char* where;
        QColor expected;
    };
    const Case cases[] = {
        {2.5, 158, "the left edge of the body", body},
        {10, 10, "the screen's top-left corner", body},
        {145, 305, "the screen's bottom-right corner", body},
        {78, 158, "the middle of the screen", Qt::transparent},
        {8, 158, "the screen by its edge", Qt::transparent},
        {0.5, 0.5, "outside the body's corner", Qt::transparent},
    };
    for (const Case& c : cases)
        EXPECT_LE(distance(at(image, c.x, c.y), c.expected), 2) << c.where;
    // The rim lightens the body along its edge.
    EXPECT_GT(at(image, 0.5, 158).lightness(), at(image, 3, 158).lightness());
}

TEST(PhoneFrame, TheScreenLayerFillsOnlyTheScreen)
{
    const QColor screen(242, 242, 247);
    const QImage image = picture(320, [&](QPainter& p) { PhoneFrame::paintScreen(p, screen); });
    EXPECT_LE(distance(at(image, 78, 158), screen), 1);
    EXPECT_EQ(at(image, 6, 6).alpha(), 0);
    EXPECT_EQ(at(image, 2, 158).alpha(), 0);
}

} // namespace
} // namespace velmora
