/*
 * Checks the phone's page of shortcut tiles, first as bare geometry and then as painted pixels.
 * The layout function gives the tile rectangles, and the painting test uses those same rectangles
 * to choose the pixels it samples, so it depends on the layout being right.
 */
#include <gtest/gtest.h>

#include "pictures.hpp"
#include "ui/kit/colors.hpp"
#include "ui/kit/phone_library.hpp"

namespace velmora {
namespace {

using test::at;
using test::distance;

// As wide as the screen of PhoneFrame, whose height of 306 is used for painting below.
constexpr double pageWidth = 146;

// Paints the item straight into a picture, with no window or scene. A new QImage holds undefined
// pixels, so it is cleared first for the alpha checks to mean anything.
QImage paintItem(PhoneLibrary& page)
{
    QImage image(int(page.width()), int(page.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    page.paint(&painter);
    return image;
}

TEST(PhoneLibrary, TheGridHasTwoColumnsBelowTheTitle)
{
    const auto l = PhoneLibrary::layout("Shortcuts", pageWidth);
    ASSERT_EQ(l.titleLines, QStringList{"Shortcuts"});
    EXPECT_EQ(l.title.topLeft(), QPointF(10, 34));
    // Margins of 10 on both sides and a gap of 6 leave (146 - 20 - 6) / 2 = 60 for each column.
    // The second therefore starts at 76 and ends at 136.
    const double column = (pageWidth - 20 - 6) / 2;
    const double top = l.title.bottom() + 8;
    EXPECT_EQ(l.tiles[0], QRectF(10, top, column, 54));
    EXPECT_EQ(l.tiles[1], QRectF(10 + column + 6, top, column, 54));
    // The next row lies one tile height and one gap lower: 54 + 6 = 60.
    EXPECT_EQ(l.tiles[2], QRectF(10, top + 60, column, 54));
    EXPECT_EQ(l.tiles[3].right(), pageWidth - 10);
}

TEST(PhoneLibrary, ALongTitleTakesTwoLinesAndIsCut)
{
    const QString title = "Shortcuts of every kind made for this phone and many more besides";
    const auto l = PhoneLibrary::layout(title, pageWidth);
    ASSERT_EQ(l.titleLines.size(), 2);
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(l.titleLines.back().endsWith(QChar(0x2026)));
    EXPECT_LE(l.title.width(), pageWidth - 20);
    EXPECT_TRUE(PhoneLibrary::layout("", pageWidth).titleLines.isEmpty());
}

// The tiles keep their fixed colours; the blur spreads the page past its edges, which stay sharp
// without it.
TEST(PhoneLibrary, ThePageIsPaintedSharpOrBlurred)
{
    PhoneLibrary page;
    page.setWidth(pageWidth);
    page.setHeight(306);
    page.setTitle("Shortcuts");
    page.setName("Ask velmora");
    const auto tiles = PhoneLibrary::layout("Shortcuts", pageWidth).tiles;
    EXPECT_EQ(page.shortcutTile(), tiles[0]);

    const QImage sharp = paintItem(page);
    const auto colors = PhoneLibrary::placeholderColors();
    EXPECT_EQ(colors[0], Colors::rgb(0x5E5CE6, 0.85));
    // Tile 0 belongs to the shortcut itself, so placeholder i is found in tile i + 1.
    for (std::size_t i = 0; i < colors.size(); ++i)
        EXPECT_LE(distance(at(sharp, tiles[i + 1].center().x(), tiles[i + 1].center().y()), colors[i]), 2) << i;
    // A point 1.5 below the second tile lies in the gap of 6 between the rows, where only the blur
    // can put colour.
    const QPointF outside(tiles[1].center().x(), tiles[1].bottom() + 1.5);
    EXPECT_EQ(at(sharp, outside.x(), outside.y()).alpha(), 0);

    page.setBlur(1.5);
    const QImage blurred = paintItem(page);
    EXPECT_GT(at(blurred, outside.x(), outside.y()).alpha(), 0);
    // The centre is 27 away from the tile's nearest edge, too far for this blur to change it much.
    EXPECT_LE(distance(at(blurred, tiles[1].center().x(), tiles[1].center().y()), colors[0]), 3);
}

} // namespace
} // namespace velmora
