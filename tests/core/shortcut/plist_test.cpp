/*
 * Pins down the XML property list writer byte for byte, along with the equality and lookup rules
 * of its value tree. Trees are built with the PlistValue factories, then written either as a whole
 * document by Plist::xml or as a bare fragment by Plist::node. Input that the format cannot carry
 * must end in a PlistError with a fixed message, not in altered output.
 */
#include "core/shortcut/plist.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using V = PlistValue;

// The exact opening of each document, including its line breaks; the comparisons are on the full
// text, so a change in spacing fails too.
constexpr std::string_view head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n";

// Wraps an expected body as Plist::xml does: the root value starts without indentation, and the
// closing tag and the file each end in a newline.
std::string doc(std::string_view body)
{
    return std::string(head) + std::string(body) + "\n</plist>\n";
}

TEST(Plist, GoldenDocuments)
{
    // Empty dictionaries and arrays collapse to a single tag, whereas an empty string keeps its
    // opening and closing tags, as the larger tree below shows.
    EXPECT_EQ(Plist::xml(V::dict({})), doc("<dict/>"));
    EXPECT_EQ(Plist::xml(V::dict({{"a", V::string("x")}, {"b", V::array({})}})),
              doc("<dict>\n\t<key>a</key>\n\t<string>x</string>\n\t<key>b</key>\n\t<array/>\n</dict>"));

    // Every case, nesting one tab per level, a key twice, escaping in keys and values.
    const V tree = V::dict({
        {"n", V::array({V::integer(-5), V::integer(0), V::boolean(true), V::boolean(false)})},
        {"d", V::dict({{"a<b", V::array({V::string(""), V::dict({})})}})},
        {"n", V::string("again")},
    });
    // Entries come out in the order given, and the repeated key "n" is written twice, neither
    // merged nor sorted.
    EXPECT_EQ(Plist::xml(tree), doc("<dict>\n"
                                    "\t<key>n</key>\n"
                                    "\t<array>\n"
                                    "\t\t<integer>-5</integer>\n"
                                    "\t\t<integer>0</integer>\n"
                                    "\t\t<true/>\n"
                                    "\t\t<false/>\n"
                                    "\t</array>\n"
                                    "\t<key>d</key>\n"
                                    "\t<dict>\n"
                                    "\t\t<key>a&lt;b</key>\n"
                                    "\t\t<array>\n"
                                    "\t\t\t<string></string>\n"
                                    "\t\t\t<dict/>\n"
                                    "\t\t</array>\n"
                                    "\t</dict>\n"
                                    "\t<key>n</key>\n"
                                    "\t<string>again</string>\n"
                                    "</dict>"));
    // A fragment has no header and no final newline. The given indent applies to the value's own
    // lines, and its children get one tab more.
    EXPECT_EQ(Plist::node(V::array({V::string("x")}), "\t"), "\t<array>\n\t\t<string>x</string>\n\t</array>");
}

TEST(Plist, StringsEscapeOnlyAmpersandAndAngleBrackets)
{
    // Text that already looks escaped is escaped again, so "&amp;" becomes "&amp;amp;" and reads
    // back unchanged. The ampersand must not be replaced after the brackets, or "<" would end as
    // "&amp;lt;". Quotes need no escaping because the text stands between tags, not in an
    // attribute.
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"&amp;", "&amp;amp;"},
        {"\"quoted\" 'and' \t\n\r", "\"quoted\" 'and' \t\n\r"},
        {"\x7F \xC2\x85 \xEF\xBF\xBC", "\x7F \xC2\x85 \xEF\xBF\xBC"}, // DEL, NEL, U+FFFC pass
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plist::node(V::string(std::string(c.in)), ""), "<string>" + std::string(c.out) + "</string>")
            << c.in;
}

TEST(Plist, RefusesWhatXmlCannotCarry)
{
    // The explicit length keeps the NUL byte; from a plain literal the view would be empty. The
    // two entries starting with EF BF are U+FFFE and U+FFFF, which XML 1.0 excludes.
    const std::string_view invalid[] = {
        std::string_view("\0", 1), "\x08", "\x0B", "\x0C", "\x1F", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
        "\xC3",         // a truncated sequence
        "\xED\xA0\x80", // an encoded surrogate
    };
    for (std::string_view s : invalid) {
        EXPECT_TRUE(Plist::invalidXML(s)) << testing::PrintToString(s);
        // The bad text sits behind a valid string, inside an array in a dictionary, so the check
        // has to reach every level. Building the tree happens outside the try block: it must
        // succeed, and only writing refuses.
        const V tree = V::dict({{"k", V::array({V::string("ok"), V::string("x" + std::string(s))})}});
        try {
            Plist::xml(tree);
            ADD_FAILURE() << "written: " << testing::PrintToString(s);
        } catch (const PlistError& e) {
            EXPECT_STREQ(e.what(), "plist string contains a character XML cannot represent");
        }
    }
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
    // U+FFFD is the direct neighbour of the refused U+FFFE.
    EXPECT_FALSE(Plist::invalidXML("tab\there, line\nfeed, return\r, \xC2\x80 \xEF\xBF\xBD"));
}

TEST(Plist, IntegersWithinTheSafeRangeOnly)
{
    // The limit is 2^53 - 1, the largest integer up to which a double holds each whole number
    // without ambiguity; 2^53 is already refused. INT64_MIN guards against a check by absolute
    // value, since negating it overflows.
    const struct {
        std::int64_t n;
        bool written;
    } cases[] = {
        {9007199254740991, true},
        {-9007199254740991, true},
        {9007199254740992, false},
        {-9007199254740992, false},
        {INT64_MAX, false},
        {INT64_MIN, false},
    };
    for (const auto& c : cases) {
        if (c.written) {
            EXPECT_EQ(Plist::node(V::integer(c.n), ""), "<integer>" + std::to_string(c.n) + "</integer>");
            continue;
        }
        try {
            // The refused number is nested in an array, so the error has to come up through the
            // enclosing value.
            Plist::xml(V::array({V::integer(c.n)}));
            ADD_FAILURE() << c.n;
        } catch (const PlistError& e) {
            EXPECT_STREQ(e.what(), "plist writer supports safe integers only");
        }
    }
}

TEST(Plist, EqualityAndLookup)
{
    // "é" precomposed and decomposed are the same text.
    EXPECT_EQ(V::string("caf\xC3\xA9"), V::string("cafe\xCC\x81"));
    EXPECT_EQ(V::dict({{"caf\xC3\xA9", V::integer(1)}}), V::dict({{"cafe\xCC\x81", V::integer(1)}}));
    // Values of different kinds are unequal even when they look alike, so 1 is neither "1" nor
    // true.
    EXPECT_NE(V::string("1"), V::integer(1));
    EXPECT_NE(V::integer(1), V::boolean(true));
    EXPECT_NE(V::array({V::integer(1), V::integer(2)}), V::array({V::integer(2), V::integer(1)}));
    // One array is a prefix of the other, so the lengths must be compared as well as the elements.
    EXPECT_NE(V::array({V::integer(1)}), V::array({V::integer(1), V::integer(1)}));
    const V ab = V::dict({{"a", V::integer(1)}, {"b", V::integer(2)}});
    const V ba = V::dict({{"b", V::integer(2)}, {"a", V::integer(1)}});
    // Order is part of a dictionary's value, in line with the writer, which keeps it.
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab, V::dict({{"a", V::integer(1)}, {"b", V::integer(2)}}));

    const V twice = V::dict({{"k", V::string("first")}, {"k", V::string("second")}});
    // Lookup returns a pointer that is null when nothing is found, so it is checked before use.
    // With a repeated key the first entry wins.
    ASSERT_NE(twice["k"], nullptr);
    EXPECT_EQ(*twice["k"]->stringValue(), "first");
    EXPECT_EQ(twice["missing"], nullptr);
    // Keys are texts like any other: a decomposed key finds the precomposed one.
    const V accented = V::dict({{"caf\xC3\xA9", V::integer(1)}});
    ASSERT_NE(accented["cafe\xCC\x81"], nullptr);
    EXPECT_EQ(*accented["cafe\xCC\x81"], V::integer(1));
    // Asking a value of the wrong kind gives null instead of an exception, both for lookup by key
    // and for the typed accessors.
    EXPECT_EQ(V::array({})["k"], nullptr);
    EXPECT_EQ(V::integer(3).stringValue(), nullptr);
    EXPECT_EQ(V::string("s").arrayValue(), nullptr);
}

} // namespace
} // namespace velmora
