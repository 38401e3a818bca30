#include <cmath>

#include <gtest/gtest.h>

#include "ui/kit/blur.hpp"
#include "ui/kit/pictures.hpp"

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

// A thin line spreads into a bell of the asked width across it, keeps its weight and stays centred.
TEST(Blur, SpreadsALineIntoAGaussianOfTheAskedWidth)
{
    for (const double sigma : {1.5, 4.0, 9.0}) {
        QImage image(101, 101, QImage::Format_Alpha8);
        image.fill(0);
        for (int y = 0; y < 101; ++y)
            image.scanLine(y)[50] = 255;
        Blur::gaussian(image, sigma);
        double total = 0;
        double mean = 0;
        double variance = 0;
        const uchar* row = image.constScanLine(50);
        for (int x = 0; x < 101; ++x) {
            total += row[x];
            mean += row[x] * x;
            variance += row[x] * (x - 50) * (x - 50);
        }
        EXPECT_NEAR(total, 255, 255 * 0.05) << sigma;
        EXPECT_NEAR(mean / total, 50, 0.05) << sigma;
        EXPECT_NEAR(std::sqrt(variance / total), sigma, sigma * 0.1) << sigma;
    }
}

TEST(Blur, FlatColourStaysFlatInsideAndFadesAtTheEdges)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 100, 50));
    Blur::gaussian(image, 3);
    EXPECT_EQ(image.pixelColor(32, 32), QColor(200, 100, 50));
    // Outside counts as transparent, so the border pixels lose about half their cover.
    EXPECT_NEAR(image.pixelColor(0, 32).alpha(), 128, 24);
    // Premultiplied: the colour itself does not change where the cover fades.
    const QColor edge = image.pixelColor(0, 32);
    EXPECT_NEAR(edge.red(), 200, 3);
    EXPECT_NEAR(edge.green(), 100, 3);
}

// A layer covers the target's device pixels: painted at scale 2 it has twice the pixels and lands
// back where it was drawn.
TEST(Blur, LayerWorksInTheTargetsDevicePixels)
{
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        p.translate(3, 4);
        Blur::Layer layer(p, QRectF(2, 2, 6, 6));
        EXPECT_EQ(layer.scale(), 2);
        EXPECT_EQ(layer.image().size(), QSize(12, 12));
        {
            QPainter lp;
            layer.begin(lp);
            lp.fillRect(QRectF(2, 2, 6, 6), Qt::red);
        }
        layer.drawOnto(p);
    }
    EXPECT_EQ(target.pixelColor(9, 11), QColor(Qt::transparent));
    EXPECT_EQ(target.pixelColor(10, 12), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(21, 23), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(22, 24).alpha(), 0);
}

} // namespace
} // namespace velmora
