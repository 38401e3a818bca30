#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "ui/kit/soft_shadow.hpp"

namespace velmora {
namespace {

int alpha(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(SoftShadow, FallsBelowTheShapeByItsOffset)
{
    const qreal spread = 12;
    const QImage shadow = SoftShadow::render(QSizeF(58, 58), 14, 6, QPointF(0, 3), QColor(0, 0, 0, 36), spread, 1);
    ASSERT_EQ(shadow.size(), QSize(82, 82));
    const int mid = 41;
    // Darker under the shape than above it, nothing at the image's corners.
    EXPECT_GT(alpha(shadow, mid, 82 - 9), alpha(shadow, mid, 9));
    EXPECT_EQ(alpha(shadow, 0, 0), 0);
    EXPECT_NEAR(alpha(shadow, mid, mid), 36, 2);
}

} // namespace
} // namespace velmora
