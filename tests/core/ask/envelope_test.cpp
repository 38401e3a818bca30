/*
 * Pins the exact text wrapped around a spoken question: a header with the request marker and
 * language code, the question, a blank line and a bracketed instruction. The full strings show how
 * build() joins its parts: an intro, then as the arguments ask an echo sentence, a style and a
 * closing rule, then the closing bracket. The English tests vary echo, style, test flag and turn;
 * the others check how each script joins sentences. The last test walks the style table itself,
 * which protocol_filter_test.cpp also reads to recognise copied instructions.
 */
#include "core/ask/envelope.hpp"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

// A fixed id in the form newRequestId() gives, so that the expected strings below can be written
// out in full.
constexpr std::string_view id = "0123456789ab";

TEST(Envelope, RequestIdsAreTwelveLowercaseHexDigitsAndFresh)
{
    // Twelve hex digits allow 16^12, or 2^48, values. The test counts on two calls in a row never
    // drawing the same one.
    const std::string a = Envelope::newRequestId();
    const std::string b = Envelope::newRequestId();
    ASSERT_EQ(a.size(), 12u);
    // npos means that no character lies outside the set, so an uppercase digit fails too. That
    // matters beyond style: the protocol filter leaves "[vl:0123456789AB]" in an answer, because
    // its pattern takes lowercase digits only.
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

TEST(Envelope, MarkerTagAndEndMark)
{
    // The tag is the marker in square brackets. The header carries the bare marker, the echo and
    // end sentences the bracketed tag.
    EXPECT_EQ(Envelope::requestMarker(id), "vl:0123456789ab");
    EXPECT_EQ(Envelope::echoTag(id), "[vl:0123456789ab]");
    EXPECT_EQ(Envelope::endMark, "[end]");
}

TEST(Envelope, EnglishSingleQuestionWithStrictEcho)
{
    // After the language come strict echo, style, test flag and turn. The empty turn makes this a
    // single question, so the instruction closes with the statement rule. \xC2\xB7 is the UTF-8
    // form of the middle dot between the header fields.
    EXPECT_EQ(Envelope::build(id, "What's the weather?", ReplyLang::en, true, StyleHint::standard(), false, {}),
              "[Velmora voice \xC2\xB7 vl:0123456789ab \xC2\xB7 en]\n"
              "What's the weather?\n"
              "\n"
              "(Velmora: the user said this to Siri on a HomePod or iPhone, and Siri reads your reply aloud in "
              "English. Start your reply with [vl:0123456789ab]. Answer in English, short and spoken. No markdown "
              "or emoji. End with a statement, not a question.)");
}

TEST(Envelope, EnglishConversationTurnWithStrictEcho)
{
    // With turn 2 the end clause takes the place of the statement rule, and the tag then stands
    // twice in the instruction: once in the echo sentence and once before [end].
    EXPECT_EQ(Envelope::build(id, "What's the weather?", ReplyLang::en, true, StyleHint::standard(), false, 2),
              "[Velmora voice \xC2\xB7 vl:0123456789ab \xC2\xB7 en]\n"
              "What's the weather?\n"
              "\n"
              "(Velmora: the user said this to Siri on a HomePod or iPhone, and Siri reads your reply aloud in "
              "English. Start your reply with [vl:0123456789ab]. Answer in English, short and spoken. No markdown "
              "or emoji. If the user wants to end the conversation, start with [vl:0123456789ab] [end], then say "
              "a short goodbye.)");
}

TEST(Envelope, TestFlagAndTurnZero)
{
    // The test flag changes one word of the header, "voice" to "test"; the body is built as usual.
    const std::string test = Envelope::build(id, "Hi", ReplyLang::en, true, StyleHint::standard(), true, 0);
    EXPECT_TRUE(test.starts_with("[Velmora test \xC2\xB7 vl:0123456789ab \xC2\xB7 en]\nHi\n\n("));
    // Turn 0 is a single question, turn 1 already a conversation step.
    EXPECT_TRUE(test.ends_with("End with a statement, not a question.)"));
    const std::string first = Envelope::build(id, "Hi", ReplyLang::en, true, StyleHint::standard(), false, 1);
    EXPECT_TRUE(first.ends_with("then say a short goodbye.)"));
    // The two closing rules exclude each other: a conversation step must not also be told to end
    // with a statement.
    EXPECT_EQ(first.find("statement"), std::string::npos);
}

TEST(Envelope, LooseEchoCarriesTheIdInTheHeaderOnly)
{
    const std::string prefix = "[Velmora voice \xC2\xB7 vl:0123456789ab \xC2\xB7 en]\nHi\n\n";
    const std::string intro = "(Velmora: the user said this to Siri on a HomePod or iPhone, and Siri reads your "
                              "reply aloud in English.";
    // One way to build the instruction with strict echo off; everything before it is the same
    // prefix each time.
    struct Case {
        StyleHint style;
        std::optional<int> turn;
        std::string instruction;
    };
    // Without strict echo there is no tag to put before [end], so turn 3 merely drops the
    // statement rule and adds no end clause. An absent or empty style must not leave a stray
    // space: none() gives the intro and ")" directly, and custom("") goes from the intro to " End
    // with" with a single space.
    const Case cases[] = {
        {StyleHint::standard(), std::nullopt,
         intro + " Answer in English, short and spoken. No markdown or emoji. End with a statement, not a question.)"},
        {StyleHint::standard(), 3, intro + " Answer in English, short and spoken. No markdown or emoji.)"},
        {StyleHint::none(), 3, intro + ")"},
        {StyleHint::custom("Be a pirate."), 3, intro + " Be a pirate.)"},
        {StyleHint::custom(""), std::nullopt, intro + " End with a statement, not a question.)"},
    };
    for (const Case& c : cases) {
        const std::string text = Envelope::build(id, "Hi", ReplyLang::en, false, c.style, false, c.turn);
        EXPECT_EQ(text, prefix + c.instruction);
        // Searching for "[vl:" with its bracket skips the bare marker in the header, which is
        // still there.
        EXPECT_EQ(text.find("[vl:"), std::string::npos);
    }
}

TEST(Envelope, JapaneseJoinsPartsWithoutSpaces)
{
    // Sentences follow each other with no space, and the instruction stands in full-width
    // brackets. The spaces that remain belong to the sentences, around Latin words and the tag.
    EXPECT_EQ(Envelope::build(id, "天気は？", ReplyLang::ja, true, StyleHint::standard(), false, {}),
              "[Velmora voice \xC2\xB7 vl:0123456789ab \xC2\xB7 ja]\n"
              "天気は？\n"
              "\n"
              "（Velmora：ユーザーが HomePod または iPhone の Siri にこう話しかけました。あなたの返事は Siri "
              "が日本語で読み上げます。返事は [vl:0123456789ab] で始めてください。日本語の短い話し言葉で答えてく"
              "ださい。Markdown と絵文字は使わないでください。質問ではなく、文で締めくくってください。）");
}

TEST(Envelope, SimplifiedChineseConversationTurnAndItsCode)
{
    // The header shows the code with its region, "zh-CN", not the enumerator's spelling.
    EXPECT_EQ(Envelope::build(id, "今天天气怎么样", ReplyLang::zhCN, true, StyleHint::standard(), false, 2),
              "[Velmora voice \xC2\xB7 vl:0123456789ab \xC2\xB7 zh-CN]\n"
              "今天天气怎么样\n"
              "\n"
              "（Velmora：用户在 HomePod/iPhone 上对 Siri 说了这句话，你的回复会由 Siri 用中文朗读出来。"
              "回复请以 [vl:0123456789ab] 开头。用中文简短口语回答，不用 markdown 和表情。"
              "如果用户想结束对话，就以 [vl:0123456789ab] [end] 开头，再简短道别。）");
}

TEST(Envelope, RussianAndKoreanJoinPartsWithSpaces)
{
    // Here single spaces join the sentences and the brackets are ASCII, as in English.
    EXPECT_EQ(Envelope::build(id, "Какая погода?", ReplyLang::ru, true, StyleHint::standard(), false, 4),
              "[Velmora voice \xC2\xB7 vl:0123456789ab \xC2\xB7 ru]\n"
              "Какая погода?\n"
              "\n"
              "(Velmora: пользователь сказал это Siri на HomePod или iPhone, и Siri прочитает твой ответ вслух "
              "по-русски. Начни ответ с [vl:0123456789ab]. Отвечай по-русски, коротко и разговорно. Без markdown "
              "и эмодзи. Если пользователь хочет закончить разговор, начни с [vl:0123456789ab] [end], а затем "
              "коротко попрощайся.)");
    // With no style the statement rule follows the echo sentence directly, again after one space.
    EXPECT_TRUE(Envelope::build(id, "날씨", ReplyLang::ko, true, StyleHint::none(), false, {})
                    .ends_with("읽습니다. 답의 맨 앞에 [vl:0123456789ab] 표시를 그대로 쓰세요. 질문이 아니라 평서문으로 "
                               "끝내세요.)"));
}

TEST(Envelope, EveryLanguageHasACompleteRow)
{
    // A row of its own for each language: no two ask for the same style of answer.
    std::set<std::string> styles;
    for (ReplyLang lang : allReplyLangs) {
        // The row is read without build(), so a gap in one language shows even if no full text is
        // pinned for it above.
        const Envelope::Style& row = Envelope::styleOf(lang);
        styles.insert(std::string(row.style));
        // The opening bracket is part of the intro, while the closer is a field of its own.
        // \xEF\xBC\x88 and \xEF\xBC\x89 are the full-width pair; both must follow unspaced(), or a
        // text would open with one kind and close with the other.
        EXPECT_TRUE(row.intro.starts_with(Envelope::unspaced(lang) ? "\xEF\xBC\x88Velmora" : "(Velmora"))
            << code(lang);
        EXPECT_EQ(row.close, Envelope::unspaced(lang) ? "\xEF\xBC\x89" : ")") << code(lang);
        EXPECT_FALSE(row.style.empty());
        EXPECT_FALSE(row.statement.empty());
        // The reply decision relies on the tag followed by " [end]".
        EXPECT_NE(row.end("[vl:0123456789ab]").find("[vl:0123456789ab] [end]"), std::string::npos) << code(lang);
        EXPECT_NE(row.echo("[vl:0123456789ab]").find("[vl:0123456789ab]"), std::string::npos) << code(lang);
    }
    // The set drops duplicates, so a style shared by two languages makes it smaller than the
    // language list.
    EXPECT_EQ(styles.size(), allReplyLangs.size());
    EXPECT_TRUE(Envelope::styleOf(ReplyLang::it).intro.starts_with("(Velmora: l\u2019utente ha detto"));
    EXPECT_EQ(Envelope::styleOf(ReplyLang::zhTW).style, "用繁體中文（台灣用語）簡短口語回答，不用 markdown 和表情符號。");
}

} // namespace
} // namespace velmora
