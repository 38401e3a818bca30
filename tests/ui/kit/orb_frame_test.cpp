/*
 * Pins the orb's numbers and its rendered pictures. The first tests compare functions of size,
 * time and display scale with worked tables; the later ones render frames and compare pixels. That
 * the loop closes is checked twice, in the ribbon values and again in the finished picture. The
 * tests share no state, so they can run in any order.
 */
#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ui/kit/orb_frame.hpp"
#include "ui/kit/pictures.hpp"

namespace velmora {
namespace {

using test::distance;

TEST(Orb, EdgeAndRimHaveFloorsForSmallOrbs)
{
    struct Case {
        double size;
        double edge;
        double rimWidth;
        double rimBlur;
        double rimInset;
    };
    // At 100 and 20 the values are plain shares of the size: 3.4 %, 5 % and 2.5 %. At 10 those
    // would give 0.34, 0.5 and 0.25, so the floors 0.6, 1 and 0.5 take over. The inset is 0.6 of
    // the edge after its floor: 0.6 × 0.6 = 0.36.
    const Case cases[] = {
        {100, 3.4, 5, 2.5, 2.04},
        {20, 0.68, 1, 0.5, 0.408},
        {10, 0.6, 1, 0.5, 0.36},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Orb::edge(c.size), c.edge, 1e-12) << c.size;
        EXPECT_NEAR(Orb::rimWidth(c.size), c.rimWidth, 1e-12) << c.size;
        EXPECT_NEAR(Orb::rimBlur(c.size), c.rimBlur, 1e-12) << c.size;
        EXPECT_NEAR(Orb::rimInset(c.size), c.rimInset, 1e-12) << c.size;
    }
}

TEST(Orb, RibbonsTurnAndBreatheEachOnItsOwnPhase)
{
    struct Case {
        int i;
        double t;
        Orb::Ribbon r;  // for a sphere of 100
    };
    // At t = 0 the ribbons stand a quarter turn apart. In the same six seconds ribbon 0 turns by
    // +90° and ribbon 1 from 90° to -90°, twice as far and the other way.
    const Case cases[] = {
        {0, 0, {0.42, 92, 38.64, 0, 0}},
        {1, 0, {0.479656, 80, 41.6781, 90, 11.9}},
        {2, 0, {0.340505, 86, 45.5039, 180, -3.0665}},
        {3, 0, {0.466275, 72, 31.4593, 270, -11.1098}},
        // A quarter of the 24-second turn: d = π/2.
        {0, 6, {0.42, 92, 38.64, 90, 12}},
        {1, 6, {0.360344, 80, 28.4131, -90, -11.9}},
    };
    for (const Case& c : cases) {
        const Orb::Ribbon r = Orb::ribbon(c.i, 100, c.t);
        EXPECT_NEAR(r.trim, c.r.trim, 1e-5) << c.i << " at " << c.t;
        EXPECT_NEAR(r.width, c.r.width, 1e-9) << c.i << " at " << c.t;
        EXPECT_NEAR(r.height, c.r.height, 1e-3) << c.i << " at " << c.t;
        EXPECT_NEAR(r.rotation, c.r.rotation, 1e-9) << c.i << " at " << c.t;
        EXPECT_NEAR(r.drop, c.r.drop, 1e-3) << c.i << " at " << c.t;
    }
    // One loop later every ribbon is where it was (turned by whole turns).
    for (int i = 0; i < 4; ++i)
        for (const double t : {0.0, 1.0 / 12, 7.3, 17.5}) {
            const Orb::Ribbon a = Orb::ribbon(i, 40, t);
            const Orb::Ribbon b = Orb::ribbon(i, 40, t + Orb::period);
            EXPECT_NEAR(a.trim, b.trim, 1e-9);
            EXPECT_NEAR(a.height, b.height, 1e-9);
            EXPECT_NEAR(a.drop, b.drop, 1e-9);
            // The remainder lies between -180 and 180, so a difference of 360 or -720 degrees
            // counts as 0.
            EXPECT_NEAR(std::remainder(a.rotation - b.rotation, 360), 0, 1e-9);
        }
    // Valid indices are 0 to 3; one step beyond either end must throw.
    EXPECT_THROW(Orb::ribbon(4, 40, 0), std::out_of_range);
    EXPECT_THROW(Orb::ribbon(-1, 40, 0), std::out_of_range);
}

TEST(Orb, LoopKeysScalesAndBitmapSides)
{
    struct Case {
        double size;
        double scale;
        const char* key;
        double renderScale;
        int side;
    };
    // Sizes up to 32 are drawn at twice the display scale, larger ones at the display scale
    // itself. The side is 1.5 × size × render scale as a whole number: 28 × 1.5 × 4 = 168, and
    // 20.5 × 1.5 × 3 = 92.25 gives 92.
    const Case cases[] = {
        {28, 2, "28.0@2.0", 4, 168},
        {32, 2, "32.0@2.0", 4, 192},
        {33, 2, "33.0@2.0", 2, 99},
        {28, 1, "28.0@1.0", 2, 84},
        {20.5, 1.5, "20.5@1.5", 3, 92},
        {120, 2, "120.0@2.0", 2, 360},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Orb::loopKey(c.size, c.scale), QString::fromLatin1(c.key));
        EXPECT_DOUBLE_EQ(Orb::renderScale(c.size, c.scale), c.renderScale) << c.key;
        EXPECT_EQ(Orb::bitmapSide(c.size, c.scale), c.side) << c.key;
    }
}

TEST(Orb, TheLoopClosesOnItself)
{
    const QImage first = Orb::renderFrame(28, 0, 4);
    const QImage again = Orb::renderFrame(28, Orb::period, 4);
    ASSERT_EQ(first.size(), QSize(168, 168));
    EXPECT_EQ(first.devicePixelRatio(), 4);
    int worst = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            worst = std::max(worst, distance(first.pixelColor(x, y), again.pixelColor(x, y)));
    // One step of difference is allowed for rounding in the angles.
    EXPECT_LE(worst, 1);
    // The next picture differs: the loop moves.
    const QImage next = Orb::renderFrame(28, 1.0 / 12, 4);
    // Two places are added up, so one that happens to stay the same does not fail the test.
    EXPECT_GT(distance(first.pixelColor(60, 84), next.pixelColor(60, 84)) +
                  distance(first.pixelColor(100, 70), next.pixelColor(100, 70)),
              0);
}

// The halo's ring starts pink at 3 o'clock and runs clockwise: blue below, orange above.
TEST(Orb, HaloRunsClockwiseFromThreeOClock)
{
    const QImage frame = Orb::renderFrame(100, 0, 1);
    // The picture is 150 pixels wide with its centre at 75, so a radius of 53 samples just outside
    // the orb's own radius of 50. Since y grows downwards, 90 degrees lies below the centre.
    const auto around = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return frame.pixelColor(int(75 + 53 * std::cos(a)), int(75 + 53 * std::sin(a)));
    };
    const QColor right = around(0);
    const QColor below = around(90);
    const QColor above = around(270);
    EXPECT_GT(right.red(), right.green() + 60);  // pink
    EXPECT_GT(right.blue(), right.green() + 40);
    EXPECT_GT(below.blue(), below.red() + 60);   // blue
    EXPECT_GT(above.red(), above.blue() + 60);   // orange
    EXPECT_EQ(frame.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(frame.pixelColor(75, 75).alpha(), 255);
}

} // namespace
} // namespace velmora
