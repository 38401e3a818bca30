#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/text/text.hpp"

namespace velmora {
namespace {

TEST(Text, TrimSets)
{
    struct Case {
        const char* input;
        const char* trimmed;
        const char* trimmedJs;
    } cases[] = {
        {"  hi \n", "hi", "hi"},
        {"\t\r\nhi\u2028", "hi", "hi"},
        {"\u00A0\u3000hi\u2003", "hi", "hi"},
        {"\uFEFFhi\uFEFF", "\uFEFFhi\uFEFF", "hi"},
        {"\u0085a b\u2029", "a b", "a b"},
        {"   ", "", ""},
        {"", "", ""},
        {"\u200Bhi", "\u200Bhi", "\u200Bhi"},  // zero-width space is a format character, not white space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::trim(c.input), c.trimmed) << c.input;
        EXPECT_EQ(Text::trimJs(c.input), c.trimmedJs) << c.input;
    }
}

TEST(Text, Utf16LengthsAndOffsets)
{
    const std::string text = "a\u00E9\U0001F600b";  // 1 + 1 + 2 + 1 units
    EXPECT_EQ(Text::utf16Length(text), 5u);
    EXPECT_EQ(Text::byteOffsetOfUtf16(text, 0), 0u);
    EXPECT_EQ(Text::byteOffsetOfUtf16(text, 2), 3u);
    // An offset inside a surrogate pair stops before the scalar instead of splitting it.
    EXPECT_EQ(Text::byteOffsetOfUtf16(text, 3), 3u);
    EXPECT_EQ(Text::byteOffsetOfUtf16(text, 4), 7u);
    EXPECT_EQ(Text::byteOffsetOfUtf16(text, 99), text.size());
}

TEST(Text, GraphemesAndNormalForms)
{
    EXPECT_EQ(Text::graphemeCount("e\u0301\U0001F44D\U0001F3FDab"), 4u);
    EXPECT_EQ(Text::graphemeCount(""), 0u);
    EXPECT_EQ(Text::nfc("e\u0301"), "\u00E9");
    EXPECT_EQ(Text::nfkc("\uFF21\uFB01"), "Afi");
    EXPECT_EQ(Text::foldCase("Stra\u00DFE"), "strasse");
    EXPECT_EQ(Text::lower("\u00C9T\u00C9"), "\u00E9t\u00E9");
}

TEST(Text, GraphemeBoundaries)
{
    // "e" + combining acute, a thumbs-up with a skin tone, "ab".
    const std::string text = "e\u0301\U0001F44D\U0001F3FDab";
    struct Case {
        std::size_t byte;
        bool boundary;
    } cases[] = {
        {0, true}, {1, false}, {3, true}, {7, false}, {11, true}, {12, true}, {13, true}, {99, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::isGraphemeBoundary(text, c.byte), c.boundary) << c.byte;
}

TEST(Text, GraphemePrefixes)
{
    // A family joined by zero-width joiners, "e" + combining acute, a thumbs-up with a skin tone.
    const icu::UnicodeString text =
        Text::toUnicode("\U0001F468\u200D\U0001F469\u200D\U0001F467" "e\u0301" "\U0001F44D\U0001F3FD" "ab");
    struct Case {
        std::size_t count;
        std::size_t units;
    } cases[] = {{0, 0}, {1, 8}, {2, 10}, {3, 14}, {4, 15}, {5, 16}, {6, 16}, {99, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(Text::graphemePrefixLength(text, c.count), c.units) << c.count;
    EXPECT_EQ(Text::graphemePrefixLength(icu::UnicodeString(), 3), 0u);
}

TEST(Text, GraphemesOfAsciiText)
{
    EXPECT_EQ(Text::graphemeCount("sk-Abc 123~"), 11u);
    EXPECT_EQ(Text::graphemeCount("a\r\nb"), 3u); // CR LF is one
    EXPECT_EQ(Text::graphemeCount("a\u0301b"), 2u);
}

// Each thread keeps its own break iterator: counts made on many threads at once stay right, and a
// boundary test between two counts on one thread leaves the next count alone.
TEST(Text, GraphemesOnManyThreadsAtOnce)
{
    const std::vector<std::pair<std::string, std::size_t>> texts = {
        {"e\u0301\U0001F44D\U0001F3FDab", 4}, {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, {"abc", 3},
        {"\uD55C\uAE00", 2},
    };
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const auto& [text, count] = texts[static_cast<std::size_t>(t + i) % texts.size()];
                if (Text::graphemeCount(text) != count)
                    ++wrong;
                if (Text::isGraphemeBoundary(text, 1) && text[0] == 'e')
                    ++wrong;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Text, Utf8Helpers)
{
    EXPECT_TRUE(Text::isValidUtf8("h\u00E9llo"));
    EXPECT_FALSE(Text::isValidUtf8("\xC3"));
    std::string s;
    Text::appendUtf8(s, U'\U0001F600');
    std::size_t pos = 0;
    EXPECT_EQ(Text::nextScalar(s, pos), U'\U0001F600');
    EXPECT_EQ(pos, 4u);
    std::string bad = "\xFFz";
    pos = 0;
    EXPECT_EQ(Text::nextScalar(bad, pos), U'\uFFFD');
    EXPECT_EQ(pos, 1u);
}

// Each length of sequence at its bounds, and what is no scalar written as U+FFFD.
TEST(Text, AppendUtf8WritesEachScalarAndReplacesWhatIsNone)
{
    const struct {
        char32_t c;
        std::string_view utf8;
    } cases[] = {
        {U'\0', {"\0", 1}}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xD7FF, "\xED\x9F\xBF"}, {0xE000, "\xEE\x80\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"}, {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        Text::appendUtf8(out, c.c);
        EXPECT_EQ(out, "x" + std::string(c.utf8)) << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

} // namespace
} // namespace velmora
