/*
 * Checks the words that end a conversation: how many there are per language, which one is given
 * for a language, how spoken text is brought to a normal form, and what then counts as an end
 * word. The parts depend on each other, since the stored words must already be in the form that
 * norm produces for a comparison to succeed.
 */
#include "core/conversation/end_words.hpp"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(EndWords, CountsOfEveryLanguage)
{
    const std::pair<ReplyLang, std::size_t> counts[] = {
        {ReplyLang::en, 20}, {ReplyLang::es, 15}, {ReplyLang::fr, 13}, {ReplyLang::de, 14},
        {ReplyLang::it, 14}, {ReplyLang::ptBR, 17}, {ReplyLang::ru, 14}, {ReplyLang::ja, 16},
        {ReplyLang::ko, 15}, {ReplyLang::zhCN, 18}, {ReplyLang::zhTW, 19},
    };
    std::size_t total = 0;
    for (const auto& [lang, n] : counts) {
        EXPECT_EQ(Conversation::endWords(lang).size(), n) << code(lang);
        // Sums the real sizes, not the expected ones, so the check against 175 covers the lists
        // themselves.
        total += Conversation::endWords(lang).size();
    }
    EXPECT_EQ(total, 175u);
    // Words shared between languages ("stop", "no", "nada", ...) count once in the set.
    EXPECT_LT(Conversation::allEndWords().size(), total);
    EXPECT_GT(Conversation::allEndWords().size(), 150u);
    for (ReplyLang lang : allReplyLangs) {
        // Normalising a stored word must leave it as it is; a word that changed could not be
        // matched by normalised speech.
        for (std::string_view w : Conversation::endWords(lang))
            EXPECT_EQ(Conversation::norm(w), w) << "end words are stored in their normal form: " << w;
    }
}

TEST(EndWords, FirstWordOfEachLanguage)
{
    EXPECT_EQ(Conversation::endWord(ReplyLang::en), "stop");
    EXPECT_EQ(Conversation::endWord(ReplyLang::de), "stopp");
    EXPECT_EQ(Conversation::endWord(ReplyLang::ru), "стоп");
    EXPECT_EQ(Conversation::endWord(ReplyLang::zhCN), "结束");
    EXPECT_EQ(Conversation::endWord(ReplyLang::ko), "그만");
    EXPECT_EQ(Conversation::steps, 10);
}

TEST(EndWords, Normalisation)
{
    // Punctuation at the edges goes, and an apostrophe inside a word is dropped without leaving a
    // space, so "THAT'S" becomes "thats". Runs of white space, line breaks and the no-break space
    // become one space, and full-width letters become plain ones.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"!!!", ""},
        {" \u3000 ", ""},
        {"Thank you!", "thank you"},
        {"  never\n   mind ", "never mind"},
        {"THAT'S ALL.", "thats all"},
        {"That\u2019s it", "thats it"},
        {"Ｓｔｏｐ", "stop"},
        {"Это всё.", "это всё"},
        {"谢谢！", "谢谢"},
        {"終わり。", "終わり"},
        {"no\u00A0thanks", "no thanks"},
        {"\uFEFFbye\uFEFF", "bye"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Conversation::norm(in), out) << in;
}

TEST(EndWords, RecognisedInAnyLanguageAfterNormalisation)
{
    // No language is passed in, so a word of any list ends the conversation. "STOP" matches as
    // "stop".
    for (std::string_view said : {"Thank you!", "Danke.", "no.", "STOP", "Goodbye", "Au revoir !", "Adiós",
                                  "Это всё!", "Нет, спасибо.", "終了", "以上です。", "이제 됐어", "아니요.", "不用了。",
                                  "掰掰", "É só isso.", "nientaltro"}) {
        EXPECT_TRUE(Conversation::isEndWord(said)) << said;
    }
    // The whole text has to match, not a part of it: "stop the music" begins with an end word, and
    // "note" merely starts with the letters of "no". Text that is empty after normalising is no
    // end word either.
    for (std::string_view said : {"", "...", "What's the weather?", "stop the music", "thanks a lot", "note",
                                  "天气怎么样", "спасибо большое", "goodbyes"}) {
        EXPECT_FALSE(Conversation::isEndWord(said)) << said;
    }
}

} // namespace
} // namespace velmora
