#include <gtest/gtest.h>

#include "ui/kit/colors.hpp"
#include "ui/kit/glow_field.hpp"
#include "ui/kit/mark_drawing.hpp"
#include "ui/kit/pictures.hpp"

namespace velmora {
namespace {

using test::at;
using test::distance;
using test::picture;

TEST(Mark, EyesFollowGazeAndCloseTowardsTheirCentreLine)
{
    struct Case {
        QPointF gaze;
        double blink;
        QRectF left;
    };
    const Case cases[] = {
        {{0, 0}, 1, {18.3, 29.5, 5.4, 11}},
        {{3.2, 0}, 1, {21.5, 29.5, 5.4, 11}},
        {{-1, 2.4}, 1, {17.3, 31.9, 5.4, 11}},
        {{0, 0}, 0.12, {18.3, 34.34, 5.4, 1.32}},
        {{0, 0}, 0, {18.3, 35, 5.4, 0}},
    };
    for (const Case& c : cases) {
        const auto [left, right] = Mark::eyes(c.gaze, c.blink);
        EXPECT_NEAR(left.x(), c.left.x(), 1e-9) << c.blink;
        EXPECT_NEAR(left.y(), c.left.y(), 1e-9) << c.blink;
        EXPECT_NEAR(left.width(), c.left.width(), 1e-9);
        EXPECT_NEAR(left.height(), c.left.height(), 1e-9) << c.blink;
        // The right eye is the left one 12 units over.
        EXPECT_EQ(right.translated(-12, 0), left);
    }
}

TEST(Mark, LengthsScaleWithTheSize)
{
    struct Case {
        double size;
        double border;
        double corner;
        double shadow;
    };
    const Case cases[] = {
        {1024, 16, 229.0688, 15.36},
        {64, 1, 14.3168, 0.96},
        {32, 0.5, 7.1584, 0.48},
        {16, 0.5, 3.5792, 0.24},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Mark::borderWidth(c.size), c.border) << c.size;
        EXPECT_NEAR(Mark::cornerRadius(c.size), c.corner, 1e-9) << c.size;
        EXPECT_NEAR(Mark::shadowBlur(c.size), c.shadow, 1e-9) << c.size;
        EXPECT_NEAR(Mark::shadowDrop(c.size), c.shadow, 1e-9) << c.size;
    }
    for (const auto& [height, radius] : {std::pair{11.0, 2.7}, {5.4, 2.7}, {1.32, 0.66}, {0.0, 0.0}})
        EXPECT_DOUBLE_EQ(Mark::eyeRadius(height), radius) << height;
}

// Pixels of a 108-pixel mark (2 pixels a unit) in each style.
TEST(Mark, PaintsEachStyleInItsColours)
{
    struct Case {
        AppIcon style;
        QColor square;
        QColor glyph;
        QColor edge;  // the top edge's middle pixel: the border over the square
    };
    const Case cases[] = {
        {AppIcon::black, Qt::black, Qt::white, QColor(30, 30, 30)},
        {AppIcon::white, Qt::white, Qt::black, QColor(235, 235, 235)},
    };
    for (const Case& c : cases) {
        const QImage m = picture(108, [&](QPainter& p) { Mark::paintMark(p, 108, {}, 1, c.style); });
        const std::string style(rawValue(c.style));
        EXPECT_EQ(at(m, 0, 0).alpha(), 0) << style;        // outside the rounded corner
        EXPECT_EQ(at(m, 107, 107).alpha(), 0) << style;
        EXPECT_EQ(at(m, 54, 100), c.square) << style;      // below the eyes
        EXPECT_EQ(at(m, 54, 29), c.glyph) << style;        // the roof's apex
        EXPECT_EQ(at(m, 42, 70), c.glyph) << style;        // the left eye's middle
        EXPECT_EQ(at(m, 66, 70), c.glyph) << style;        // the right eye's middle
        EXPECT_LE(distance(at(m, 54, 0), c.edge), 2) << style;
    }
}

TEST(Mark, GazeMovesTheEyesAndBlinkZeroHidesThem)
{
    const auto mark = [](QPointF gaze, double blink) {
        return picture(108, [&](QPainter& p) { Mark::paintMark(p, 108, gaze, blink, AppIcon::black); });
    };
    const QImage right = mark({3.2, 0}, 1);
    EXPECT_EQ(at(right, 42, 70), Qt::black);  // where the left eye was
    EXPECT_EQ(at(right, 49, 70), Qt::white);  // where it is now
    EXPECT_EQ(at(right, 54, 29), Qt::white);  // the roof stays

    const QImage shut = mark({}, 0);
    EXPECT_EQ(at(shut, 42, 70), Qt::black);
    EXPECT_EQ(at(shut, 66, 70), Qt::black);
    EXPECT_EQ(at(shut, 54, 29), Qt::white);
}

TEST(Mark, GlowStyleShowsTheFieldAndAShadowUnderTheGlyph)
{
    const QImage mark = picture(216, [](QPainter& p) { Mark::paintMark(p, 216, {}, 1, AppIcon::glow); });
    const QImage field = picture(216, [](QPainter& p) { Glow::paintGlow(p, 216, GlowFrame::current()); });
    EXPECT_EQ(at(mark, 0, 0).alpha(), 0);
    EXPECT_EQ(at(mark, 84, 140), QColor(Qt::white));  // the left eye
    // Away from the glyph the mark is the field.
    EXPECT_LE(distance(at(mark, 108, 200), at(field, 108, 200)), 1);
    EXPECT_LE(distance(at(mark, 30, 60), at(field, 30, 60)), 1);
    // Just below the left eye (bottom at 162) its shadow darkens the field; just above the roof's
    // apex (top edge near 23.4) the shadow, dropped downwards, does not reach.
    EXPECT_LT(at(mark, 84, 165).lightness(), at(field, 84, 165).lightness() - 10);
    EXPECT_LE(distance(at(mark, 108, 20), at(field, 108, 20)), 1);
}

} // namespace
} // namespace velmora
