#include <cmath>

#include <gtest/gtest.h>

#include "ui/kit/colors.hpp"
#include "ui/kit/glow_field.hpp"
#include "ui/kit/pictures.hpp"

namespace velmora {
namespace {

using test::at;
using test::distance;
using test::picture;

TEST(GlowField, PatchesLandWhereTheTransformsPutThem)
{
    struct Case {
        QPointF centre;
        double radius;
    };
    const Case cases[] = {
        {{79.02, 77.82}, 51.65}, {{44.99, 56.71}, 50.22}, {{72.03, 52.79}, 52.77},
        {{63.58, 42.65}, 48.17}, {{89.99, 42.31}, 53.16},
    };
    const GlowFrame& frame = GlowFrame::t78();
    ASSERT_EQ(frame.patches.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Glow::Spot spot = Glow::patchSpot(frame, i);
        EXPECT_NEAR(spot.centre.x(), cases[i].centre.x(), 0.005) << i;
        EXPECT_NEAR(spot.centre.y(), cases[i].centre.y(), 0.005) << i;
        EXPECT_NEAR(spot.radius, cases[i].radius, 0.005) << i;
    }
}

TEST(GlowField, BreathIsAnEllipseCentredBelowTheBottomEdge)
{
    const QTransform m = Glow::breathTransform(GlowFrame::t78());
    const QPointF centre = m.map(QPointF(0, 0));
    EXPECT_NEAR(centre.x(), 60, 1e-9);
    EXPECT_NEAR(centre.y(), 125.47, 0.005);
    EXPECT_NEAR(m.map(QPointF(1, 0)).x() - centre.x(), 43.73, 0.005);
    EXPECT_NEAR(m.map(QPointF(0, 1)).y() - centre.y(), 36.44, 0.005);
}

// One picture at every size: a large field scaled down matches a small one.
TEST(GlowField, LooksTheSameAtEverySize)
{
    const auto field = [](int side) {
        return picture(side, [&](QPainter& p) { Glow::paintGlow(p, side, GlowFrame::current()); });
    };
    const QImage small = field(60);
    const QImage large = field(960).scaled(60, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 2; y < 58; y += 4)
        for (int x = 2; x < 58; x += 4)
            worst = std::max(worst, distance(small.pixelColor(x, y), large.pixelColor(x, y)));
    EXPECT_LE(worst, 6);
    // Opaque everywhere: the base fills the square.
    EXPECT_EQ(at(small, 0, 0).alpha(), 255);
    EXPECT_EQ(at(small, 59, 59).alpha(), 255);
}

TEST(GlowField, PaintsNothingOutsideItsSquare)
{
    // The breath's centre lies below the bottom edge; the square is its clip.
    const QImage image = picture(160, [](QPainter& p) {
        p.translate(20, 20);
        Glow::paintGlow(p, 120, GlowFrame::current());
    });
    for (const QPointF& outside : {QPointF(80, 145), QPointF(80, 159), QPointF(5, 80), QPointF(150, 80), QPointF(80, 5)})
        EXPECT_EQ(at(image, outside.x(), outside.y()).alpha(), 0) << outside.x() << "," << outside.y();
    EXPECT_EQ(at(image, 80, 139).alpha(), 255);
}

// Without patches and vignette the square shows only the base, the shade and the breath: the
// middle, where neither shade nor breath reaches, is the base colour.
TEST(GlowField, EmptyListsAndNoVignettePaintOnlyTheRest)
{
    GlowFrame bare = GlowFrame::t78();
    bare.patches.clear();
    bare.vignette.reset();
    const QImage image = picture(120, [&](QPainter& p) { Glow::paintGlow(p, 120, bare); });
    EXPECT_LE(distance(at(image, 60, 80), Colors::rgb(bare.base)), 1);
    EXPECT_LE(distance(at(image, 1, 80), Colors::rgb(bare.base)), 1);  // no vignette darkens the edge
    // The breath warms the bottom edge.
    EXPECT_GT(at(image, 60, 119).red(), at(image, 60, 80).red() + 20);

    const QImage full = picture(120, [](QPainter& p) { Glow::paintGlow(p, 120, GlowFrame::t78()); });
    EXPECT_GT(distance(at(full, 60, 80), Colors::rgb(bare.base)), 40);
}

} // namespace
} // namespace velmora
