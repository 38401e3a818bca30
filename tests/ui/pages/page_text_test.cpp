#include <vector>

#include <gtest/gtest.h>

#include "ui/pages/page_text.hpp"

namespace velmora {
namespace {

TEST(PageText, OnlySpacesAndTabsAreTrimmed)
{
    struct Case {
        const char16_t* text;
        const char16_t* trimmed;
    };
    const std::vector<Case> cases{
        {u"", u""},
        {u"key", u"key"},
        {u"  key\t", u"key"},
        {u"\t \u00a0\u3000\u2003key\u202f", u"key"},
        {u" a b ", u"a b"},
        {u"\nkey\n", u"\nkey\n"},
        {u" \r\n ", u"\r\n"},
        {u"\u2028", u"\u2028"},
        {u"\u200bkey", u"\u200bkey"},  // a zero-width space is no space separator
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PageText::trimSpacesTabs(text), QString::fromUtf16(c.trimmed)) << text.toStdString();
        EXPECT_EQ(PageText::isBlank(text), QString::fromUtf16(c.trimmed).isEmpty()) << text.toStdString();
    }
}

TEST(PageText, NumericMeansEveryCharacterHasANumericType)
{
    struct Case {
        const char16_t* text;
        bool numeric;
    };
    const std::vector<Case> cases{
        {u"", false},
        {u"1234567890", true},
        {u"\u0661\u0662\u0663", true},  // Arabic-Indic digits
        {u"\u096a\u096b", true},        // Devanagari digits
        {u"\uff11\uff12", true},        // full-width digits
        {u"\u00bd\u2155", true},        // fractions
        {u"\u4e00\u4e8c\u4e09", true},  // Han numerals
        {u"\u2460", true},              // a circled digit
        {u"\U0001d7ce", true},          // a mathematical digit beyond the BMP
        {u"1\u0301", true},             // a digit with a combining mark is one character
        {u"12 3", false},
        {u" 123", false},
        {u"-12", false},
        {u"+1", false},
        {u"12a", false},
        {u"1.5", false},
        {u"12\t", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PageText::isNumeric(text), c.numeric) << text.toStdString();
    }
}

} // namespace
} // namespace velmora
