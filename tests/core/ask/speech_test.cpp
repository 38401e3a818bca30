/*
 * Tests how an answer becomes text fit for a voice: formatting is stripped, the length is cut at a
 * sentence end or the limit, and letters the voice cannot read are weighed and removed. Tables of
 * cases fix the results and their limits first. Then the hand-written scans in sanitize and tidy
 * are compared, on many random texts, with slower versions built here from ICU patterns. Those
 * reference functions define the expected behaviour, so a rule changed in a scan has to be changed
 * in its pattern as well, and in the same place in the order.
 */
#include "core/ask/speech.hpp"

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include "core/text/text.hpp"

namespace velmora {
namespace {

// A text and its expected result; the name is printed when the comparison fails. The tidy test
// uses it too.
struct Case {
    const char* name;
    std::string in;
    std::string out;
};

TEST(SpeechSanitize, StripsChatFormatting)
{
    const Case cases[] = {
        {"bold, italics, emoji", "**Hello** _world_ 👋", "Hello world"},
        {"link keeps its text", "See [the docs](https://example.com/docs) now", "See the docs now"},
        {"bare address", "Visit https://example.com/a?b=c today", "Visit today"},
        {"image with alt text", "![a chart](chart.png) Sales rose.", "Sales rose."},
        {"inline code keeps the code", "Run `ls -la` now", "Run ls -la now"},
        {"fenced block becomes a space", "Here:\n```\nint x = 1;\n```\nDone.", "Here: Done."},
        {"two fenced blocks, text between stays", "A ```x``` B ```y``` C", "A B C"},
        {"unclosed fence: two marks pair as empty inline code", "A ``` B", "A ` B"},
        {"dash list", "- first\n- second", "first second"},
        {"star and plus lists", "* one\n+ two", "one two"},
        {"numbered list", "1. First\n2. Second\n  10. Tenth", "First Second Tenth"},
        {"heading", "## Title\nText", "Title Text"},
        {"quote", "> quoted\nplain", "quoted plain"},
        {"minus at line start stays", "-5 degrees", "-5 degrees"},
        {"decimal at line start stays", "1.5 million", "1.5 million"},
        {"mark needs white space after it", "#hashtag", "#hashtag"},
        {"numbers kept", "Call 555 1234 at 9:30, pay 2.50 or 3,000.", "Call 555 1234 at 9:30, pay 2.50 or 3,000."},
        {"table", "| a | b |\n|---|---|\n| 1 | 2 |", "a b ------ 1 2"},
        {"strikethrough", "~~old~~ new", "old new"},
        {"skin tone and variation selector", "Thumbs 👍🏽 up ❤️ yes", "Thumbs up yes"},
        {"zero-width-joined family", "Family 👨‍👩‍👧 day", "Family day"},
        {"keycap digits stay", "Press 1 or #", "Press 1 or #"},
        {"white space runs and odd spaces", "a\u00A0\u00A0b\u3000c\t\n\n d\uFEFF", "a b c d"},
        {"a lone tab or no-break space becomes a space", "tab\there no\u00A0break", "tab here no break"},
        {"pictographs below the emoji blocks go too", "Copyright \u00A9 2024 \u00AE Velmora", "Copyright 2024 Velmora"},
        {"empty", "", ""},
        {"only formatting", "**__**", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Speech::sanitize(c.in), c.out) << c.name;
}

// The limit counts Unicode scalars of the text kept; the ellipsis is added on top of it.
struct Cut {
    std::string in;
    int limit;
    std::string out;
};

TEST(SpeechTruncate, CutsAtSentenceEndOrLimit)
{
    // The last sentence end within the limit is used if it is not before the middle. At limit 14,
    // "Hello there." ends at 12, past 7, and is kept whole. At limit 10, "One." ends at 4, before
    // 5, so the cut falls at 10. Exactly half is enough: "你好吗？" ends at 4 of 8. Limits below 1 act
    // as 1, and a text that fits gets no ellipsis.
    const Cut cases[] = {
        // The last sentence end lies before half the prefix: cut at the limit.
        {"One. Two three four five", 10, "One. Two t…"},
        {"Hello there. Bye now", 10, "Hello ther…"},
        {"Hello there. Bye now", 14, "Hello there.…"},
        // A cut at a word end loses the trailing space.
        {"Hello world again", 6, "Hello…"},
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        {"abc", 0, "a…"},
        {"abc", 1, "a…"},
        {"abc", -5, "a…"},
        {"a", 1, "a"},
        {"", 5, ""},
        // Japanese sentence end.
        {"これはテストです。次の文です。", 12, "これはテストです。…"},
        // Chinese full-width question mark; Spanish inverted marks are no sentence end.
        {"你好吗？我很好，谢谢你。", 8, "你好吗？…"},
        {"¿Qué tal? Muy bien gracias", 12, "¿Qué tal?…"},
        // The limit counts scalars, not UTF-16 units.
        {"😀😀😀abc", 3, "😀😀😀…"},
        {"a😀. bcdefgh", 6, "a😀.…"},
    };
    for (const Cut& c : cases)
        EXPECT_EQ(Speech::truncate(c.in, c.limit), c.out) << c.in << " / " << c.limit;
}

TEST(SpeechSpeakable, SanitizesThenCuts)
{
    // Formatting goes first, which gives "Hello there. Bye now", and only then are 14 characters
    // counted. The other way round, marks that are never spoken would use up the limit, and a cut
    // could fall inside a code fence and leave it open.
    EXPECT_EQ(Speech::speakable("**Hello** there. ```code``` Bye now", 14), "Hello there.…");
    EXPECT_EQ(Speech::speakable("  \n- item\n", 600), "item");
    EXPECT_EQ(Speech::speakable("", 600), "");
    // A long answer is cut to the limit plus the ellipsis.
    const std::string longText(1000, 'x');
    // With no sentence end anywhere the cut falls exactly at the limit, so the result is 601
    // characters long.
    EXPECT_EQ(Speech::speakable(longText, 600), std::string(600, 'x') + "…");
}

TEST(SpeechSpokenLimit, SettingsAreBounded)
{
    EXPECT_EQ(Speech::spokenLimit(600), 600);
    // Zero and negative settings become 1, never 0, so at least one character can be spoken.
    EXPECT_EQ(Speech::spokenLimit(0), 1);
    EXPECT_EQ(Speech::spokenLimit(-7), 1);
    EXPECT_EQ(Speech::spokenLimit(Speech::maxSpokenLimit), Speech::maxSpokenLimit);
    // Ten thousand million does not fit into 32 bits. The bound has to be applied to the wide
    // value; narrowing it first would give an unrelated number.
    EXPECT_EQ(Speech::spokenLimit(10'000'000'000), Speech::maxSpokenLimit);
}

TEST(SpeechTidy, RemovesWhatForeignRunsLeaveBehind)
{
    // These are the gaps left when foreign words are taken out. Pairs are emptied from the inside,
    // so (“ ”) first becomes () and then nothing. In a run of commas and colons the first one
    // stays, but before a sentence end the comma gives way, and marks at the start go entirely.
    const Case cases[] = {
        {"empty brackets", "The word () means house.", "The word means house."},
        {"nested empty pairs", "Say (“ ”) now", "Say now"},
        {"Japanese corner brackets", "名前は「 」です。", "名前はです。"},
        {"space before punctuation", "Hello , world !", "Hello, world!"},
        {"punctuation run keeps the first", "a,; :b", "a,b"},
        {"comma before sentence end", "done, .", "done."},
        {"leading punctuation", " , . Start", "Start"},
        {"trailing space and tab", "end \t", "end"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Speech::tidy(c.in), c.out) << c.name;
}

struct Voice {
    const char* name;
    std::string in;
    ReplyLang lang;
    // Empty when the answer should not be spoken at all. Otherwise it holds the text to speak and
    // whether foreign letters were taken out of it.
    std::optional<Speech::Voiced> out;
};

TEST(SpeechForVoice, WeighsForeignScript)
{
    using V = Speech::Voiced;
    // Up to a fifth of the weight may be foreign. "abcd д" has 1 letter in 5 and is spoken without
    // it; "abc дд" has 2 in 5 and is refused. Combining marks go with their letter, and the
    // brackets left empty by "(дом)" are tidied away. Without any letters there is nothing to
    // weigh, so the text must pass unchanged rather than divide by zero.
    const Voice cases[] = {
        {"all foreign", "Привет", ReplyLang::en, std::nullopt},
        {"few foreign letters removed",
         "The Russian word (дом) means house in that language.", ReplyLang::en,
         V{"The Russian word means house in that language.", true}},
        {"exactly a fifth is spoken", "abcd д", ReplyLang::en, V{"abcd", true}},
        {"just above a fifth is not", "abc дд", ReplyLang::en, std::nullopt},
        {"foreign letter with combining marks", "Hello world, say ди\u0301 now please", ReplyLang::en,
         V{"Hello world, say now please", true}},
        {"Hangul weighs 3 among kana", "あいうえおかきくけ한", ReplyLang::ja, V{"あいうえおかきくけ", true}},
        {"kana weigh 3 among Han", "中文汉字かなカ", ReplyLang::zhCN, std::nullopt},
        {"Latin is never foreign for Russian", "Привет, world", ReplyLang::ru, V{"Привет, world", false}},
        {"Latin is never foreign for Japanese", "東京は Tokyo です", ReplyLang::ja, V{"東京は Tokyo です", false}},
        {"Cyrillic is foreign for Korean", "한국어 텍스트입니다 д", ReplyLang::ko, V{"한국어 텍스트입니다", true}},
        {"no letters", "123 + 456 = 579!", ReplyLang::en, V{"123 + 456 = 579!", false}},
        {"empty", "", ReplyLang::en, V{"", false}},
    };
    for (const Voice& c : cases)
        EXPECT_EQ(Speech::forVoice(c.in, c.lang), c.out) << c.name;
}

TEST(SpeechReadable, ByLanguage)
{
    // Unlike forVoice there is no share to stay under: one word in a foreign script makes the text
    // unreadable. Digits, punctuation and accented Latin letters do not count against it, Latin is
    // accepted for Russian, and an empty text is readable.
    EXPECT_TRUE(Speech::readable("hello, café 42", ReplyLang::en));
    EXPECT_FALSE(Speech::readable("hello мир", ReplyLang::en));
    EXPECT_TRUE(Speech::readable("hello мир", ReplyLang::ru));
    EXPECT_FALSE(Speech::readable("漢字", ReplyLang::ko));
    EXPECT_TRUE(Speech::readable("漢字", ReplyLang::zhTW));
    EXPECT_FALSE(Speech::readable("ひらがな", ReplyLang::zhCN));
    EXPECT_TRUE(Speech::readable("", ReplyLang::en));
}

TEST(SpeechTrimEnd, OnlyTrailingTrimSet)
{
    // Leading white space has to stay, so this is not a general trim.
    EXPECT_EQ(Speech::trimEnd(" a b \u00A0\u3000\uFEFF\n"), " a b");
    EXPECT_EQ(Speech::trimEnd("a\u200B"), "a\u200B"); // zero-width space is not in the set
}

} // namespace
} // namespace velmora

// The bracket and line-mark rules are hand-written scans; they must give what the patterns give.
namespace velmora {
namespace {

// The inside of a character class, without its brackets, so that it can be joined with more
// characters or negated in the rules below. The set is written out instead of using \s because the
// two differ: it includes U+FEFF and leaves out U+0085.
#define WS R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})"

// Does the work of sanitize with one pattern after another, each run over the whole result of the
// one before.
std::string referenceSanitize(const std::string& text)
{
    static const std::pair<const char*, const char*> rules[] = {
        {"```[" WS R"(\S]*?```)", " "},
        {R"(`([^`]*)`)", "$1"},
        {R"(!\[[^\]]*\]\([^)]*\))", ""},
        {R"(\[([^\]]+)\]\([^)]*\))", "$1"},
        {"https?://[^" WS "]+", ""},
        {"(?m)^[" WS R"(]*(?:[#>]+|[-*+]|[0-9]+\.)[)" WS "]+", ""},
        {R"([*_~|])", ""},
        {R"([\p{Extended_Pictographic}\p{Emoji_Modifier}\x{FE0F}\x{200D}])", ""},
        {"[" WS "]+", " "},
    };
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    for (const auto& [pattern, replacement] : rules) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError pe;
        std::unique_ptr<icu::RegexPattern> p(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, pe, status));
        std::unique_ptr<icu::RegexMatcher> m(p->matcher(s, status));
        // The matcher refers to s and does not copy it, so the result is built in a separate
        // string and s is replaced only when the matching is done.
        icu::UnicodeString out = m->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
        EXPECT_TRUE(U_SUCCESS(status)) << pattern;
        s = out;
    }
    std::string out;
    s.toUTF8String(out);
    // The ends are trimmed with the function from Speech itself, so the comparison is about the
    // rules before this step.
    return Speech::trim(out);
}

#undef WS

TEST(SpeechSanitize, ScansAgreeWithThePatterns)
{
    // Pieces that mean something to a rule, so that short random texts often form links, fences
    // and list marks, whole or broken. Several line ends are included because ICU's ^ also matches
    // after U+0085, U+2028 and U+2029, and "\r\n" has to count as one. U+0085 ends a line but is
    // not in the white space set, which a scan can easily mix up.
    const std::vector<std::string> tokens = {"[", "]", "(", ")", "!", "\n", "\r", " ", "\t", "-", "#", ">", "*",
                                             "1", "23", ".", "a", "`", "```", "http://x", "\u2028", "\u0085",
                                             "\u00A0", "\r\n", "+", "~", "😀", "\x0B", "\f", "\u2029"};
    // A fixed seed makes each run try the same texts, so a failure comes back until it is dealt
    // with.
    std::mt19937 rng(8);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 24);
        for (int i = 0; i < length; ++i)
            text += tokens[rng() % tokens.size()];
        // Stops at the first difference instead of reporting thousands. PrintToString shows
        // control characters as escapes, without which many of these inputs could not be read.
        ASSERT_EQ(Speech::sanitize(text), referenceSanitize(text)) << "input: " << ::testing::PrintToString(text);
    }
}

} // namespace
} // namespace velmora

// The empty-pair and space-before-punctuation steps of tidy are scans of ours; tidy must give what
// the patterns give.
namespace velmora {
namespace {

// Runs one pattern over the whole text for the steps of referenceTidy; $1 in the replacement puts
// back what the first group matched. The input is left as it was, since the matcher refers to it
// while the result is built.
icu::UnicodeString replaced(const char16_t* pattern, const icu::UnicodeString& text, const char16_t* replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, pe, status));
    std::unique_ptr<icu::RegexMatcher> m(p->matcher(text, status));
    icu::UnicodeString out = m->replaceAll(icu::UnicodeString(replacement), status);
    EXPECT_TRUE(U_SUCCESS(status));
    return out;
}

// Does the work of tidy with patterns. The steps run in a fixed order, and later ones count on the
// earlier ones having closed the gaps.
std::string referenceTidy(const std::string& text)
{
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    if (!s.isEmpty()) {
        // Taking out an inner pair may leave the outer one empty, so the pattern runs until
        // nothing changes. Each pass that changes the text shortens it, so the loop ends. The cost
        // is one pass for each level of nesting.
        for (;;) {
            icu::UnicodeString next =
                replaced(uR"((?:"\s*"|“\s*”|'\s*'|‘\s*’|「\s*」|『\s*』|\(\s*\)|（\s*）|\[\s*\]|《\s*》|«\s*»))", s, u"");
            if (next == s)
                break;
            s = next;
        }
    }
    // From here on punctuation is put in order. This step draws marks together: "a,; :b" becomes
    // "a,;:b", and the next one keeps the first of the run, giving "a,b".
    s = replaced(uR"(\s+([,.;:!?，。！？；：、]))", s, u"$1");
    s = replaced(uR"(([,，、;；:：])(?:\s*[,，、;；:：])+)", s, u"$1");
    // A comma or colon gives way to a sentence end after it, so "done, ." has become "done,." by
    // now and ends as "done.".
    s = replaced(uR"([,，、;；:：]\s*([.。!！?？]))", s, u"$1");
    // Nothing may be spoken before the first word: " , . Start" arrives here as ". Start" and
    // leaves as "Start".
    s = replaced(uR"(^[\s,，、;；:：.。]+)", s, u"");
    s = replaced(uR"(\s+)", s, u" ");
    // Every run of white space is a single plain space after the step before, so line breaks need
    // no mention here.
    s = replaced(uR"(^[\p{Zs}\t]+|[\p{Zs}\t]+$)", s, u"");
    std::string out;
    s.toUTF8String(out);
    return out;
}

TEST(SpeechTidy, ScansAgreeWithThePatterns)
{
    // Marks of every pair (straight quotes open and close alike), white space of several kinds,
    // punctuation and letters, so that pairs nest, touch and overlap.
    const std::vector<std::string> tokens = {
        "\"", "\"", "'", "“", "”", "‘", "’", "「", "」", "『", "』", "(", "(", ")", ")", "（", "）", "[", "]",
        "《", "》", "«", "»", " ", " ", "  ", "\t", "\n", "\u00A0", "\u3000", "\u0085", "\u2028", ",", ".", "，",
        "。", "、", ":", "!", "a", "x", "😀"};
    // Few kinds of marks, so that straight quotes often close one pair and could open the next.
    const std::vector<std::string> dense = {"\"", "\"", "(", ")", "[", "]", " ", "'", "a"};
    // One generator serves both sets in turn, so the texts of the second depend on how many
    // numbers the first has used.
    std::mt19937 rng(17);
    // Takes the sets by pointer to avoid copying them. The wide one mixes all kinds of pairs and
    // spaces, the small one makes pairs touch and overlap far more often.
    for (const auto* set : {&tokens, &dense}) {
        for (int round = 0; round < 20000; ++round) {
            std::string text;
            const int length = static_cast<int>(rng() % 28);
            for (int i = 0; i < length; ++i)
                text += (*set)[rng() % set->size()];
            // Most random texts leave pairs unclosed or crossed, so this also checks that the scan
            // keeps the marks the pattern keeps.
            ASSERT_EQ(Speech::tidy(text), referenceTidy(text)) << "input: " << ::testing::PrintToString(text);
        }
    }
}

TEST(SpeechTidy, DeepNestingGoesAtOnce)
{
    // Pattern passes would empty these brackets one level at a time, over three thousand in all,
    // so the result is written out here instead of asking referenceTidy. Tidy has to cope with the
    // depth and still join the two outer spaces into one.
    const std::string nested = std::string(3000, '(') + " \u201C \u201D " + std::string(3000, ')');
    EXPECT_EQ(Speech::tidy("a " + nested + " b"), "a b");
    // The second of three straight quotes could close the first or open a pair with the third. In
    // its first pass the pattern takes out () and, further on, the second and third quote, which
    // leaves the first one standing. The scan has to come to the same result.
    EXPECT_EQ(Speech::tidy("a \"()\" \" b"), referenceTidy("a \"()\" \" b"));
}

} // namespace
} // namespace velmora
