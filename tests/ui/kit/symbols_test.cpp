/*
 * Checks the table from symbol names to code points, first for its order and lookups, then against
 * the font file the glyphs are drawn from, and last through the Symbols object. That last test
 * swaps in its own Qt message handler to count the warnings an unknown name causes.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <QRawFont>
#include <gtest/gtest.h>

#include "ui/kit/symbol_table.hpp"
#include "ui/kit/symbols.hpp"

namespace velmora {
namespace {

TEST(SymbolTable, IsSortedWithoutRepeatsSoEveryNameIsFound)
{
    const auto all = SymbolTable::all();
    // Strictly less proves the order and the absence of repeats at once; starting at 1 keeps i - 1
    // in range.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].name, all[i].name);
    for (const auto& e : all)
        EXPECT_EQ(SymbolTable::codePoint(e.name), e.codePoint) << e.name;
    EXPECT_EQ(SymbolTable::codePoint("info.circle"), U'\ue88f');
    EXPECT_EQ(SymbolTable::codePoint("no.such.symbol"), std::nullopt);
    EXPECT_EQ(SymbolTable::codePoint(""), std::nullopt);
}

TEST(SymbolTable, EveryGlyphIsInTheInstalledFont)
{
    QRawFont font(Symbols::fontFile(), 24);
    ASSERT_TRUE(font.isValid()) << "install fonts-material-design-icons-iconfont";
    for (const auto& e : SymbolTable::all())
        EXPECT_TRUE(font.supportsCharacter(uint(e.codePoint))) << e.name << " (" << e.glyph << ")";
}

// Qt takes the handler as a plain function pointer, which can't capture anything, so the messages
// are gathered in a variable outside the test.
std::vector<std::string> warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings.push_back(message.toStdString());
}

TEST(Symbols, AnUnknownNameGivesNoGlyphAndOneWarning)
{
    warnings.clear();
    // The former handler is put back before the ASSERT below, which leaves the test when it fails
    // and would otherwise leave collect() installed.
    const auto before = qInstallMessageHandler(collect);
    Symbols symbols(nullptr);
    EXPECT_FALSE(symbols.family().isEmpty());
    EXPECT_EQ(symbols.glyph("ellipsis"), QString(QChar(0xe5d3)));
    EXPECT_EQ(symbols.glyph("sparkle.unknown"), QString());
    EXPECT_EQ(symbols.glyph("sparkle.unknown"), QString());
    EXPECT_EQ(symbols.glyph("another.unknown"), QString());
    qInstallMessageHandler(before);
    // Three failed lookups but two names: the repeated one warns once. The size is asserted first
    // because the next lines index the list.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("sparkle.unknown"), std::string::npos);
    EXPECT_NE(warnings[1].find("another.unknown"), std::string::npos);
}

} // namespace
} // namespace velmora
