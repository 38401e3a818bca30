/*
 * Checks a sequence number of unbounded size that is read from decimal text and kept in one normal
 * form. Equality, hashing and ordering all follow the numeric value, not the original spelling.
 */
#include <gtest/gtest.h>

#include "core/store/seq.hpp"

namespace velmora {
namespace {

// Leading zeros are dropped and negative zero becomes "0". The 42-digit case is far too large for
// a 64-bit integer.
TEST(Seq, ParsesToNormalForm)
{
    struct Case {
        const char* text;
        const char* form;
    } cases[] = {{"0", "0"}, {"00", "0"}, {"-0", "0"}, {"-000", "0"}, {"007", "7"}, {"-012", "-12"}, {"-1", "-1"},
                 {"123456789012345678901234567890123456789012", "123456789012345678901234567890123456789012"}};
    for (const auto& c : cases) {
        // from() reports failure through an empty result, parse() by throwing; on valid text both
        // must give the same value.
        auto seq = Seq::from(c.text);
        ASSERT_TRUE(seq) << c.text;
        EXPECT_EQ(seq->description(), c.form);
        EXPECT_EQ(Seq::parse(c.text), *seq);
    }
}

TEST(Seq, RefusesMalformedTexts)
{
    // Only an optional minus followed by ASCII digits is accepted, so blanks, a plus sign and the
    // Arabic-Indic digit one are refused.
    for (const char* text : {"", "-", "+1", " 1", "1 ", "1.0", "1e3", "--1", "1-", "\u0661", "0x1", "- 1"}) {
        EXPECT_FALSE(Seq::from(text)) << text;
        try {
            Seq::parse(text);
            ADD_FAILURE() << text;
        } catch (const SeqError& e) {
            EXPECT_STREQ(e.what(), "Vare Zid returned a malformed sequence number");
        }
    }
}

TEST(Seq, OrdersNumerically)
{
    // Comparing as text would fail here: "10" sorts before "9", and among negatives the longer
    // number is the smaller.
    const char* ascending[] = {"-100", "-99", "-2", "-1", "0", "1", "9", "10", "11",
                               "999999999999999999999999999999999999999",
                               "1000000000000000000000000000000000000000",
                               "1000000000000000000000000000000000000001"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const Seq a = Seq::parse(ascending[i]);
        const Seq b = Seq::parse(ascending[i + 1]);
        EXPECT_LT(a, b) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(b, a);
        EXPECT_LE(a, a);
        EXPECT_FALSE(a < a);
    }
}

TEST(Seq, EqualityAndHash)
{
    EXPECT_EQ(Seq::parse("5"), Seq::parse("005"));
    // Equal values must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(SeqHash{}(Seq::parse("5")), SeqHash{}(Seq::parse("005")));
    EXPECT_NE(Seq::parse("-5"), Seq::parse("5"));
}

} // namespace
} // namespace velmora
