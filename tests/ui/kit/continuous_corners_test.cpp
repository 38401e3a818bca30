#include <cmath>

#include <gtest/gtest.h>

#include "ui/kit/continuous_corners.hpp"

namespace velmora {
namespace {

TEST(ContinuousCorners, ExponentMakesTheDiagonalMeetACircularCorner)
{
    // A corner whose reach is its radius is a circle; reaching 1.528 radii it is a flatter superellipse.
    EXPECT_DOUBLE_EQ(ContinuousCorners::exponent(10, 10), 2);
    const double n = ContinuousCorners::exponent(10, 15.28);
    EXPECT_NEAR(n, 3.257, 0.01);
    EXPECT_NEAR(15.28 * (1 - std::pow(2, -1 / n)), 10 * (1 - std::sqrt(0.5)), 1e-9);
}

TEST(ContinuousCorners, OutlineKeepsStraightEdgesAndCutsTheCorners)
{
    const QRectF square(0, 0, 100, 100);
    const QPainterPath path = ContinuousCorners::path(square, 22.37);
    EXPECT_EQ(path.boundingRect(), square);
    // Straight between the corners' reach (34.2 from each corner).
    for (const QPointF& p : {QPointF(50, 0.01), QPointF(35, 0.01), QPointF(99.99, 65), QPointF(0.01, 50)})
        EXPECT_TRUE(path.contains(p)) << p.x() << "," << p.y();
    // Cut where a circular corner of that radius would be, and a little further along the edge.
    for (const QPointF& p : {QPointF(0.5, 0.5), QPointF(5, 5), QPointF(99, 99), QPointF(22, 0.2), QPointF(0.2, 78)})
        EXPECT_FALSE(path.contains(p)) << p.x() << "," << p.y();
    EXPECT_TRUE(path.contains(QPointF(7.5, 7.5)));
}

TEST(ContinuousCorners, SmallRectanglesAndZeroRadius)
{
    // A radius beyond what the rectangle holds rounds its short side fully, like a capsule.
    const QPainterPath capsule = ContinuousCorners::path(QRectF(0, 0, 40, 10), 20);
    EXPECT_EQ(capsule.boundingRect(), QRectF(0, 0, 40, 10));
    EXPECT_TRUE(capsule.contains(QPointF(5, 5)));
    EXPECT_FALSE(capsule.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(capsule.contains(QPointF(20, 0.1)));

    const QPainterPath plain = ContinuousCorners::path(QRectF(0, 0, 10, 10), 0);
    EXPECT_TRUE(plain.contains(QPointF(0.1, 0.1)));
}

} // namespace
} // namespace velmora
