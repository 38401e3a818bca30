#include <cmath>

#include <gtest/gtest.h>

#include "ui/kit/image_blur.hpp"
#include "ui/kit/pictures.hpp"

namespace velmora {
namespace {

// A thin line spreads into a bell of the asked width across it, keeps its weight and stays centred.
TEST(ImageBlur, SpreadsALineIntoAGaussianOfTheAskedWidth)
{
    for (const double sigma : {1.5, 4.0, 9.0}) {
        QImage image(101, 101, QImage::Format_Alpha8);
        image.fill(0);
        for (int y = 0; y < 101; ++y)
            image.scanLine(y)[50] = 255;
        ImageBlur::gaussian(image, sigma);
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

TEST(ImageBlur, FlatColourStaysFlatInsideAndFadesAtTheEdges)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 100, 50));
    ImageBlur::gaussian(image, 3);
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
TEST(ImageBlur, LayerWorksInTheTargetsDevicePixels)
{
    QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        p.translate(3, 4);
        ImageBlur::Layer layer(p, QRectF(2, 2, 6, 6));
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
