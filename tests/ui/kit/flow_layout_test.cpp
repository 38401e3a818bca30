/*
 * Checks the two halves of a wrapping layout: fit gives the size taken for a proposed width, and
 * place gives the top-left corner of each item within given bounds. Both must break lines at the
 * same points, or items would not match the size that was reported. The tables therefore try the
 * same kinds of width on both, with a spacing of 6.
 */
#include <limits>
#include <ostream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/flow_layout.hpp"

// GoogleTest finds PrintTo through the namespace of its argument, so it has to be declared where
// QPointF is; these macros open that namespace when Qt is built with one.
QT_BEGIN_NAMESPACE
void PrintTo(const QPointF& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
QT_END_NAMESPACE

namespace velmora {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
// With spacing 6 the first two items need 30 + 6 + 40 = 76 and all three need 76 + 6 + 50 = 132.
// At width 100 the third therefore wraps, giving a height of 26 + 6 + 10 = 42.
const std::vector<QSizeF> abc{{30, 20}, {40, 26}, {50, 10}};

TEST(FlowLayout, FitsTheProposedWidth)
{
    struct Case {
        const char* what;
        std::vector<QSizeF> items;
        std::optional<double> width;
        QSizeF size;
    };
    const std::vector<Case> cases{
        {"nothing, no width", {}, std::nullopt, {0, 0}},
        {"nothing, a width", {}, 100, {100, 0}},
        {"no width: one line, spacing between neighbours only", abc, std::nullopt, {132, 26}},
        {"width 0: a line each", abc, 0, {0, 20 + 6 + 26 + 6 + 10}},
        {"infinite width: one line", abc, inf, {inf, 26}},
        {"the width is kept though the lines are narrower", abc, 100, {100, 26 + 6 + 10}},
        {"a right edge exactly on the width stays on the line", abc, 76, {76, 26 + 6 + 10}},
        {"a point short wraps", abc, 75, {75, 20 + 6 + 26 + 6 + 10}},
        {"one item wider than the width", {{200, 10}}, 100, {100, 10}},
    };
    for (const Case& c : cases) {
        // Compared exactly: QSizeF's own comparison is fuzzy and fails on infinity.
        const QSizeF size = FlowLayout::fit(c.items, 6, c.width);
        EXPECT_EQ(size.width(), c.size.width()) << c.what;
        EXPECT_EQ(size.height(), c.size.height()) << c.what;
    }
}

TEST(FlowLayout, PlacesLinesFromTheBoundsLeftEdgeAndTopAligned)
{
    struct Case {
        const char* what;
        std::vector<QSizeF> items;
        QRectF bounds;
        std::vector<QPointF> at;
    };
    // In the last case the 200 wide item does not fit after the first, so it starts a line at 20 +
    // 6 = 26. Nothing fits beside it either, so the third item goes to 26 + 10 + 6 = 42.
    const std::vector<Case> cases{
        {"the next line starts below the tallest", abc, {10, 5, 100, 42}, {{10, 5}, {46, 5}, {10, 5 + 26 + 6}}},
        {"exact fit", abc, {0, 0, 76, 42}, {{0, 0}, {36, 0}, {0, 32}}},
        {"width 0", abc, {0, 0, 0, 68}, {{0, 0}, {0, 26}, {0, 58}}},
        {"infinite width", abc, {0, 0, inf, 26}, {{0, 0}, {36, 0}, {82, 0}}},
        {"an oversized item overflows alone", {{200, 10}, {30, 20}}, {0, 0, 100, 36}, {{0, 0}, {0, 16}}},
        {"an oversized item after others starts a line", {{30, 20}, {200, 10}, {30, 20}}, {0, 0, 100, 66},
         {{0, 0}, {0, 26}, {0, 42}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlowLayout::place(c.items, 6, c.bounds), c.at) << c.what;
}

} // namespace
} // namespace velmora
