/*
 * Tests the filter that takes protocol text and secrets out of an answer before it is used.
 * clean() gets the answer, the request id if known, and the secrets; it removes instruction
 * sentences, headers, tags and end marks, and also secrets that only come together once something
 * between their pieces is gone. Several tests copy text from Envelope back into an answer, so the
 * filter has to keep in step with what build() writes. White space around a removed piece stays,
 * as the expected results show.
 */
#include "core/ask/protocol_filter.hpp"

#include "core/ask/envelope.hpp"
#include "core/text/text.hpp"

#include <random>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using ProtocolFilter::clean;

constexpr std::string_view id = "0123456789ab";

TEST(ProtocolFilter, FixedTextsLongestFirst)
{
    // Longer texts must come first. If a short text that is part of a longer one went first, the
    // rest of the longer one would no longer match and would stay in the answer.
    const auto& fixed = ProtocolFilter::fixed();
    ASSERT_EQ(fixed.size(), 55u);
    EXPECT_TRUE(fixed.front().starts_with("(Velmora: l\u2019utente ha detto questo a Siri"));
    // Length is counted in graphemes, as a reader sees characters. Sorting by bytes would give
    // another order, since a Cyrillic letter takes two bytes and a kana three.
    EXPECT_EQ(Text::graphemeCount(fixed.front()), 123u);
    EXPECT_EQ(Text::graphemeCount(fixed.back()), 15u);
    for (std::size_t i = 1; i < fixed.size(); ++i)
        EXPECT_GE(Text::graphemeCount(fixed[i - 1]), Text::graphemeCount(fixed[i]));
    // A closing bracket on its own must not be in the list, or ordinary answers with brackets
    // would lose theirs.
    for (const std::string& t : fixed)
        EXPECT_NE(t, ")");
}

TEST(ProtocolFilter, SecretsOfEightCharactersOrMore)
{
    // Seven characters are below the limit, so the text stays as it is. From eight on, every
    // occurrence goes, and the punctuation and spaces around it stay.
    EXPECT_EQ(clean("key abcdefg here", std::nullopt, {"abcdefg"}), "key abcdefg here");
    EXPECT_EQ(clean("abcdefgh, again abcdefgh.", std::nullopt, {"abcdefgh"}), ", again .");
    // Short and empty entries are skipped without stopping the valid one after them. An empty
    // entry must not be searched for, since it would match at every position.
    EXPECT_EQ(clean("token: t0k3n-s3cr3t-value", id, {"", "short", "t0k3n-s3cr3t-value"}), "token: ");
    // Characters, not bytes: seven Cyrillic letters are 14 bytes and stay.
    EXPECT_EQ(clean("ключ секретн", std::nullopt, {"секретн"}), "ключ секретн");
}

// A secret written around something the filter removes comes together once that is gone; so does
// one written around another copy of itself.
TEST(ProtocolFilter, SecretsJoinedByARemovalGoToo)
{
    const std::string key = "sk-secret-key-0123456789";
    // Each row splits a secret around something else. In "nested in itself" the inner copy goes
    // first, then "sk-secret-" meets "key-0123456789" and the joined copy goes too. A bare marker
    // followed by a space is different: the marker goes, the space stays, and the halves never
    // meet.
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"reply tag inside", "Key: sk-secret-[vl:0123456789ab]key-0123456789 ok", "Key:  ok"},
        {"end mark inside", "Key: sk-secret-[end]key-0123456789", "Key: "},
        {"another request's tag inside", "sk-secret-[vl:ffffffffffff]key-0123456789!", "!"},
        {"marker inside", "sk-secret-vl:0123456789ab key-0123456789", "sk-secret- key-0123456789"},
        {"instruction text inside", "sk-" + std::string(ProtocolFilter::fixed().back()) + "secret-key-0123456789", ""},
        {"nested in itself", "a sk-secret-sk-secret-key-0123456789key-0123456789 b", "a  b"},
        {"nested twice, around a tag", "sk-secret-sk-[end]secret-key-0123456789key-0123456789", ""},
        {"two secrets, one inside the other", "sk-secret-t0k3n-[end]s3cr3tkey-0123456789", ""},
        {"pieces that stay apart", "sk-secret- key-0123456789", "sk-secret- key-0123456789"},
    };
    // Both secrets are passed in every case. In the row with two, removing [end] completes the
    // short secret, and removing that one completes the long one, so a single pass over the list
    // would not be enough.
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.in, id, {key, "t0k3n-s3cr3t"}), c.out) << c.what;
}

TEST(ProtocolFilter, WithoutSecretsRemovesUntilNoneIsLeft)
{
    using ProtocolFilter::withoutSecrets;
    EXPECT_EQ(withoutSecrets("abcdefgh", {"abcdefg"}), "abcdefgh");
    // Removing the inner "abcdefgh" joins "abc" and "defgh" into a second copy, which goes as well
    // and leaves "xxyy".
    EXPECT_EQ(withoutSecrets("xxabcabcdefghdefghyy", {"abcdefgh"}), "xxyy");
    // Self-overlapping secrets: the text never ends up holding one.
    EXPECT_EQ(withoutSecrets("aaaaaaaaaaaaaaaaaaaab", {"aaaaaaaab"}), "aaaaaaaaaaaa");
    // The secret fits at offsets 0, 2 and 4, and whichever copy is taken out, "abab" is left. In
    // the case before, the only b can belong to just one copy, so one removal is all there can be.
    EXPECT_EQ(withoutSecrets("abababababab", {"abababab"}), "abab");
    EXPECT_EQ(withoutSecrets("", {"abcdefgh"}), "");
    EXPECT_EQ(withoutSecrets("text", {}), "text");

    // Random texts over the secrets' own letters: nothing of 8 characters or more is left.
    const std::vector<std::string> secrets = {"abcabcab", "bcaaaacb", "aab"};
    // The fixed seed gives the same texts on every run, so a failing text can be produced again.
    // Three letters make whole, overlapping and nested secrets frequent.
    std::mt19937 rng(12);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const int length = static_cast<int>(rng() % 60);
        for (int i = 0; i < length; ++i)
            text += "abc"[rng() % 3];
        const std::string out = withoutSecrets(text, secrets);
        EXPECT_EQ(out.find(secrets[0]), std::string::npos) << text;
        EXPECT_EQ(out.find(secrets[1]), std::string::npos) << text;
        // Only whole secrets go: the output is the text with some secrets taken out, so no longer.
        EXPECT_LE(out.size(), text.size());
        // Both secrets that count are eight bytes long, so the loss has to be a multiple of 8.
        // Removing "aab", which is too short to count, would make it 3 and fail here.
        EXPECT_EQ((text.size() - out.size()) % 8, 0u) << text;
    }
}

TEST(ProtocolFilter, ReplyTagAndEndMarkKeepTheSpacesAround)
{
    // Only the tag goes; the space after it stays. With the end mark, two removals leave two
    // spaces, so closing such gaps is left to a later step.
    EXPECT_EQ(clean("[vl:0123456789ab] It is sunny.", id, {}), " It is sunny.");
    EXPECT_EQ(clean("[vl:0123456789ab] [end] Goodbye!", id, {}), "  Goodbye!");
    // Another request's tag goes through the pattern.
    EXPECT_EQ(clean("[vl:ffffffffffff] Hi", id, {}), " Hi");
}

TEST(ProtocolFilter, CopiedEchoSentence)
{
    const std::string copied = "Start your reply with [vl:0123456789ab]. It is sunny.";
    // The echo sentence contains the tag, so the whole sentence can be recognised only when the id
    // is known. Without it the general pattern takes the tag and leaves the words around it. With
    // it the sentence must be matched while its tag is still in place, before tags are removed.
    EXPECT_EQ(clean(copied, std::nullopt, {}), "Start your reply with . It is sunny.");
    EXPECT_EQ(clean(copied, id, {}), " It is sunny.");
    EXPECT_EQ(clean("返事は [vl:0123456789ab] で始めてください。晴れです。", id, {}), "晴れです。");
    EXPECT_EQ(clean("Начни ответ с [vl:0123456789ab]. Солнечно.", id, {}), " Солнечно.");
}

TEST(ProtocolFilter, CopiedEndInstructionWithItsClose)
{
    // The sentence comes from the same table that build() uses, so a new wording is tested without
    // a change here. The closing bracket that follows goes with it.
    const std::string end = Envelope::styleOf(ReplyLang::zhCN).end(Envelope::echoTag(id));
    EXPECT_EQ(clean("好的。" + end + "）", id, {}), "好的。");
    EXPECT_EQ(clean("Okay. If the user wants to end the conversation, start with [vl:0123456789ab] [end], then say "
                    "a short goodbye.)",
                    id, {}),
              "Okay. ");
}

TEST(ProtocolFilter, PatternsAreExact)
{
    // Exact means case-sensitive, lowercase digits only, and no thirteenth hex digit after a
    // marker. The header pattern accepts a code such as "pt-BR" but not "zh-Hans-CN"; there only
    // the marker inside is taken, which leaves two spaces between the dots. Brackets in ordinary
    // text and lone closers stay.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"[VL:0123456789AB] x", "[VL:0123456789AB] x"},
        {"[vl:0123456789AB] x", "[vl:0123456789AB] x"},
        {"see vl:0123456789abc", "see vl:0123456789abc"},
        {"see vl:0123456789ab.", "see ."},
        {"[Velmora voice \u00B7 vl:0123456789ab \u00B7 pt-BR]\nOi", "\nOi"},
        {"[Velmora test \u00B7 vl:0123456789ab \u00B7 en] hi", " hi"},
        {"[Velmora voice \u00B7 vl:0123456789ab \u00B7 zh-Hans-CN]", "[Velmora voice \u00B7  \u00B7 zh-Hans-CN]"},
        {"[END] and [end].", "[END] and ."},
        {"", ""},
        {"A plain answer (with a bracket) stays.", "A plain answer (with a bracket) stays."},
        {"Lone closers stay: ) \uFF09", "Lone closers stay: ) \uFF09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean(c.in, std::nullopt, {}), c.out) << c.in;
}

TEST(ProtocolFilter, CopiedInstructionsOfEveryLanguage)
{
    // An English intro and style copied together leave only the space between them.
    EXPECT_EQ(clean("(Velmora: the user said this to Siri on a HomePod or iPhone, and Siri reads your reply aloud in "
                    "English. Answer in English, short and spoken. No markdown or emoji.)",
                    std::nullopt, {}),
              " ");
    for (const Envelope::Style& row : Envelope::styles()) {
        for (std::string_view fixed : {row.intro, row.style, row.statement}) {
            // A and B touch the sentence on both sides, so it has to be found without white space
            // or a line start next to it, and nothing beside it may be lost.
            const std::string answer = "A" + std::string(fixed) + "B";
            EXPECT_EQ(clean(answer, std::nullopt, {}), "AB") << fixed;
        }
        // The statement is the last part before the closing bracket, so a copied ending often
        // brings that bracket along. It must go too, although a closer on its own stays.
        const std::string withClose = "A" + std::string(row.statement) + std::string(row.close) + "B";
        EXPECT_EQ(clean(withClose, std::nullopt, {}), "AB") << row.statement;
    }
}

TEST(ProtocolFilter, WholeEnvelopeCopiedBack)
{
    for (ReplyLang lang : allReplyLangs) {
        // No turn gives the statement rule and turn 2 the end clause, so each language is tried
        // with both closings.
        for (std::optional<int> turn : {std::optional<int>(), std::optional<int>(2)}) {
            const std::string envelope = Envelope::build(id, "Q", lang, true, StyleHint::standard(), false, turn);
            // What build() wrote is fed straight back with the same id. Strict echo is on, so the
            // echo sentence is among the parts to be removed.
            const std::string left = clean(envelope, id, {});
            // Header, echo, style and statement or end all go; what is left is the question, the line
            // breaks and the white space between parts.
            EXPECT_EQ(left.find("vl:"), std::string::npos) << code(lang);
            EXPECT_EQ(left.find("Velmora"), std::string::npos) << code(lang) << ": " << left;
            EXPECT_EQ(left.find("[end]"), std::string::npos) << code(lang);
            // The header goes without its line break, so the result starts with an empty line.
            EXPECT_TRUE(left.starts_with("\nQ\n\n")) << code(lang);
        }
    }
}

} // namespace
} // namespace velmora
