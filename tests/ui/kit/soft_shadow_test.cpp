#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "ui/kit/blur.hpp"
#include "ui/kit/soft_shadow.hpp"

namespace velmora {
namespace {

int alpha(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(Blur, SpreadsEvenlyAndKeepsTheAmount)
{
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.fillRect(QRect(15, 15, 11, 11), Qt::black);
    }
    auto total = [](const QImage& im) {
        long sum = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                sum += qAlpha(im.pixel(x, y));
        return sum;
    };
    const long before = total(image);
    Blur::gaussian(image, 3);
    EXPECT_NEAR(double(total(image)), double(before), before * 0.02);
    // Symmetric, soft at the square's old edge, untouched far away.
    EXPECT_EQ(alpha(image, 20, 10), alpha(image, 20, 30));
    EXPECT_EQ(alpha(image, 10, 20), alpha(image, 30, 20));
    EXPECT_GT(alpha(image, 20, 13), 0);
    EXPECT_LT(alpha(image, 20, 15), 255);
    EXPECT_EQ(alpha(image, 0, 0), 0);
    EXPECT_GT(alpha(image, 20, 20), alpha(image, 20, 15));

    QImage same = image;
    Blur::gaussian(same, 0);
    EXPECT_EQ(same, image);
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
