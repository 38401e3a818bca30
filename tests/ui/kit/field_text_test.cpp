/*
 * Cuts text by the characters a reader sees rather than by UTF-16 units, so a limit cannot break
 * up an emoji sequence or part an accent from its letter.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/field_text.hpp"

namespace velmora {
namespace {

TEST(FieldText, LimitsCountUserPerceivedCharactersAndNeverSplitOne)
{
    // Three emoji of two units each and two zero-width joiners make eight units that count as one
    // character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    const QString accent = QStringLiteral("e\u0301");
    struct Case {
        QString text;
        int max;
        QString kept;
    };
    // A carriage return with its line feed also counts as one character, so a limit of 2 keeps
    // three units of "a\r\nb".
    const std::vector<Case> cases{
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 0, ""},
        {"", 0, ""},
        {family + "ab", 1, family},
        {family + "ab", 2, family + "a"},
        {accent + accent + "x", 2, accent + accent},
        {thumb + thumb + thumb, 2, thumb + thumb},
        {"a" + thumb, 1, "a"},
        // Eight UTF-16 units, one character: a limit of 3 keeps it whole.
        {family, 3, family},
        {"a\r\nb", 2, "a\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldText::limited(c.text, c.max), c.kept) << c.text.toStdString() << " / " << c.max;
}

TEST(FieldText, ANegativeLimitKeepsNothing)
{
    FieldText field;
    field.setMaxLength(-2);
    // The limit is stored as 0, so maxLength() reports the limit in force and not the number
    // passed in.
    EXPECT_EQ(field.maxLength(), 0);
    EXPECT_EQ(field.kept("abc"), "");
}

} // namespace
} // namespace velmora
