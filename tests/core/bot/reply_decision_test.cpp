/*
 * Pins down how decideReply turns a list of entries, a base sequence number, an id and a strict
 * flag into accept, refuse, unproved or waiting. A table of cases runs twice, on the entries as
 * written and on the same entries reduced by decisionForm, and both must give the same decision.
 * Further tests cover malformed sequence numbers, the end mark, the raw values of refusals, and a
 * random comparison of the tag scan with an ICU regular expression.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <unicode/regex.h>

#include "core/bot/reply_decision.hpp"
#include "core/bot/reply_tag.hpp"
#include "core/store/seq.hpp"

using namespace velmora;

namespace {

// These two must stay in step: the table passes id to decideReply and builds its replies from tag.
const std::string id = "0123456789ab";
const std::string tag = "[vl:0123456789ab]";

// The default text carries the id in its first line, which marks the entry as the question; a user
// message without it leads to O2.
Entry question(std::string seq, std::string text = "[Velmora voice · vl:0123456789ab · en]\nWhat time is it?")
{
    return Entry { std::move(seq), std::nullopt, "message", "user", std::move(text), std::nullopt };
}

// The text may be absent as well as blank, because the table checks that neither counts as a
// reply.
Entry bot(std::string seq, std::optional<std::string> text)
{
    return Entry { std::move(seq), std::nullopt, "send-message", "assistant", std::move(text), std::nullopt };
}

// The question's sequence number is fixed at "12", so a case that expects acceptance has to put
// its question in group 12.
Decision accept(std::string text, std::string replySeq, std::int64_t interim = 0, bool ended = false)
{
    return { Decision::Accept { std::move(text), "12", std::move(replySeq), interim, ended } };
}

// Both numbers default to absent, as for O2, which names no entry; O3 names the question, O5 the
// question and the reply.
Decision refuse(Refusal r, std::optional<std::string> userSeq = {}, std::optional<std::string> replySeq = {})
{
    return { Decision::Refuse { r, std::move(userSeq), std::move(replySeq) } };
}

const Decision waiting { Decision::Waiting {} };

struct Case {
    const char* name;
    std::vector<Entry> entries;
    bool strict;
    Decision expected;
};

} // namespace

TEST(DecideReply, Cases)
{
    // An x is one UTF-16 unit, so these two lie on either side of 40, the largest offset at which
    // a strict reply's tag still counts.
    const std::string pad40(40, 'x');
    const std::string pad41(41, 'x');
    const std::string emoji39 = "\xF0\x9F\x98\x80" + std::string(38, 'x'); // 2 + 38 = 40 units
    const std::string emoji40 = "\xF0\x9F\x98\x80" + std::string(39, 'x'); // 41 units, 40 scalars

    // The base is "10" throughout, so groups 9 and 10 are ignored and 11 is the first that counts.
    // Entries with equal sequence numbers form one group, and its last message is the answer. In
    // strict mode, reply groups without a tag in reach are counted: as interim if a later group
    // answers, otherwise in Unproved.
    const Case cases[] = {
        { "nothing yet", {}, false, waiting },
        { "only entries at or below the base", { question("10"), bot("9", "hi") }, false, waiting },
        { "question without reply", { question("11") }, false, waiting },
        { "bot message before the question does not matter while no question", { bot("11", "hi") }, false,
          waiting },
        { "a stranger's user message", { Entry { "11", {}, "message", "user", "hello?", {} } }, false,
          refuse(Refusal::O2) },
        { "a stranger's user message besides the question",
          { Entry { "11", {}, "message", "user", "hello?", {} }, question("12"), bot("13", "hi") }, false,
          refuse(Refusal::O2) },
        { "the marker in two groups", { question("11"), question("12") }, false, refuse(Refusal::O2) },
        { "the bot spoke between baseline and question", { bot("11", ""), question("12"), bot("13", "hi") }, true,
          refuse(Refusal::O3, "12") },
        { "a blank reply is no reply", { question("12"), bot("13", " \n") }, false, waiting },
        { "an absent text is no reply", { question("12"), bot("13", std::nullopt) }, false, waiting },
        { "a bot entry in the question's own group is neither O3 nor a reply",
          { bot("12", "early"), question("12") }, false, waiting },
        { "loose: tag removed, pieces joined by a space",
          { question("12"), bot("13", "Hello " + tag + " world") }, false, accept("Hello   world", "13") },
        { "loose: the first reply group answers, with its last message",
          { question("12"), bot("13", "Hel"), bot("13", "Hello"), bot("14", "later") }, false,
          accept("Hello", "13") },
        { "one group across '13' and '013'", { question("12"), bot("13", "Hel"), bot("013", "Hello") }, false,
          accept("Hello", "13") },
        { "a foreign tag", { question("12"), bot("13", "Sure [vl:deadbeef0000] ...") }, false,
          refuse(Refusal::O5, "12", "13") },
        { "an empty tag is foreign", { question("12"), bot("13", "Sure [vl:]") }, false,
          refuse(Refusal::O5, "12", "13") },
        { "a blank inside is no tag", { question("12"), bot("13", "Sure [vl: 12]") }, false,
          accept("Sure [vl: 12]", "13") },
        { "only the first tag of a text counts", { question("12"), bot("13", tag + " a [vl:other]") }, true,
          accept("a [vl:other]", "13") },
        { "a foreign tag in a later group refuses the earlier answer",
          { question("12"), bot("13", tag + " ok"), bot("14", "[vl:ffffffffffff] no") }, true,
          refuse(Refusal::O5, "12", "14") },
        { "strict: end mark right after the tag", { question("12"), bot("13", tag + " [end] Goodbye") }, true,
          accept("[end] Goodbye", "13", 0, true) },
        { "strict: end mark after blanks and a line feed", { question("12"), bot("13", "  " + tag + "\n[end] Bye") },
          true, accept("[end] Bye", "13", 0, true) },
        { "strict: end mark later in the text", { question("12"), bot("13", tag + " Bye [end]") }, true,
          accept("Bye [end]", "13", 0, false) },
        { "strict: tag at offset 40", { question("12"), bot("13", pad40 + tag) }, true, accept(pad40, "13") },
        { "strict: tag at offset 41", { question("12"), bot("13", pad41 + tag) }, true,
          { Decision::Unproved { 1, "12" } } },
        { "strict: an emoji counts two units (40)", { question("12"), bot("13", emoji39 + tag) }, true,
          accept(emoji39, "13") },
        { "strict: an emoji counts two units (41)", { question("12"), bot("13", emoji40 + tag) }, true,
          { Decision::Unproved { 1, "12" } } },
        { "strict: an interim group before the answer",
          { question("12"), bot("13", "thinking"), bot("14", tag + " 42") }, true, accept("42", "14", 1) },
        { "strict: a reply that loses the tag", { question("12"), bot("13", tag + " part one"), bot("13", "part two") },
          true, refuse(Refusal::O5, "12", "13") },
        { "strict: messages before the first echo are not tested",
          { question("12"), bot("13", "working on it"), bot("13", tag + " done") }, true, accept("done", "13") },
        { "strict: no tag anywhere", { question("12"), bot("13", "a"), bot("14", "b") }, true,
          { Decision::Unproved { 2, "12" } } },
        { "loose: no tag needed", { question("12"), bot("13", "a"), bot("14", "b") }, false, accept("a", "13") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decideReply(c.entries, "10", id, c.strict), c.expected) << c.name;
        std::vector<Entry> reduced;
        // Each entry is reduced alone, with only the id at hand, so whatever the decision needs
        // from its text must survive without a view of its neighbours.
        for (const auto& e : c.entries)
            reduced.push_back(decisionForm(e, id));
        EXPECT_EQ(decideReply(reduced, "10", id, c.strict), c.expected) << c.name << ", entries in their decision form";
    }
}

TEST(DecideReply, MalformedSequenceNumbers)
{
    // The base is parsed even when there are no entries to compare with it.
    EXPECT_THROW(decideReply({}, "ten", id, false), SeqError);
    // Every entry is parsed, also those at or below the base.
    EXPECT_THROW(decideReply({ question("12"), bot("1x", "hi") }, "10", id, false), SeqError);
}

TEST(EndMarked, LooksRightAfterTheTag)
{
    // Blanks may stand before the tag and between tag and mark; U+2003, an em space, is one of
    // them.
    EXPECT_TRUE(endMarked("\u2003" + tag + "\t[end]", tag));
    EXPECT_FALSE(endMarked("\xEF\xBB\xBF" + tag + " [end]", tag)); // U+FEFF is no white space here
    EXPECT_FALSE(endMarked(tag + " [END]", tag));
    EXPECT_FALSE(endMarked("[end] " + tag, tag));
}

TEST(Refusal, RawValues)
{
    // "O4" maps to no refusal, so a raw value that is read back has to be checked for nullopt
    // before use.
    EXPECT_EQ(rawValue(Refusal::O3), "O3");
    EXPECT_EQ(refusalFrom("O5"), Refusal::O5);
    EXPECT_EQ(refusalFrom("O4"), std::nullopt);
}

// The foreign-tag search is a scan of ours (the pattern engine is quadratic on a run of "[vl:");
// it must find what the pattern finds.
TEST(ReplyTag, FirstTagLikeAgreesWithThePattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe;
    // The run after the colon may be empty, so "[vl:]" matches. It may also hold an opening
    // bracket, so in "[vl:[vl:a]" the match starts at the first "[vl:" and covers the whole text.
    const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\[vl:[^\\]\\s]*\\]"), 0, pe, status));
    ASSERT_TRUE(U_SUCCESS(status));
    auto reference = [&](const std::string& text) -> std::optional<std::string> {
        // The matcher keeps a reference to its input, not a copy, so u must outlive it; being
        // declared first, it is destroyed last.
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(u, status));
        if (!m->find())
            return std::nullopt;
        std::string out;
        m->group(status).toUTF8String(out);
        return out;
    };
    // "[vl:" is listed twice to make openings more frequent. The blanks go beyond ASCII because
    // the scan and the pattern could disagree on what white space is; U+FEFF is there as a
    // character that is none.
    const std::vector<std::string> tokens = { "[vl:", "[vl:", "[", "]", "v", "l", ":", "vl:", "0123456789ab", " ",
                                              "\n", "\u00A0", "\u0085", "\u2028", "\u3000", "\uFEFF", "\x0B",
                                              "a", "😀", "[vl:0123456789ab]", "]]" };
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 rng(21);
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 16);
        for (int i = 0; i < length; ++i)
            text += tokens[rng() % tokens.size()];
        const auto scanned = ReplyTag::firstTagLike(text);
        const auto expected = reference(text);
        ASSERT_EQ(scanned ? std::optional<std::string>(*scanned) : std::nullopt, expected)
            << "input: " << ::testing::PrintToString(text);
        found += expected.has_value();
    }
    // The inputs hold tags and near misses alike.
    EXPECT_GT(found, 4000);
    // Out of 20000 rounds, the bounds keep the share of texts with a tag between a fifth and four
    // fifths.
    EXPECT_LT(found, 16000);
}
