/*
 * Checks how language codes map to languages, reply languages and Siri phrases, and how blanks are
 * put between Han and Latin text. Siri locales, app languages and reply languages are separate
 * code sets, so a code valid in one can be unknown in another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/store/lang.hpp"

namespace velmora {
namespace {

TEST(Langs, HeySiriPhrases)
{
    // A missing locale and an unknown one both fall back to the English phrase.
    struct Case {
        std::optional<std::string> siri;
        const char* name;
        const char* phrase;
    } cases[] = {
        {"ja-JP", "Ask Bot", "Hey Siri\u3001Ask Bot"},
        {"de-DE", "Frag", "Hey Siri, Frag"},
        {std::nullopt, "Ask", "Hey Siri, Ask"},
        {"xx-XX", "Ask", "Hey Siri, Ask"},
        {"en-GB", "Ask", "Hey Siri, Ask"},
        {"ko-KR", "봇", "Siri야, 봇"},
        // Han followed by Latin gets one blank; the full-width comma is not Han.
        {"zh-CN", "问Bot", "嘿 Siri\uFF0C问 Bot"},
        {"zh-TW", "Bot", "嘿 Siri\uFF0CBot"},
        {"ru-RU", "Бот", "Привет, Siri, Бот"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Langs::heySiri(c.siri, c.name), c.phrase) << c.siri.value_or("none");
}

TEST(Langs, SiriLocales)
{
    EXPECT_TRUE(Langs::isSiriLang("en-GB"));
    EXPECT_EQ(Langs::langOfSiri("en-GB"), Lang::en);
    EXPECT_EQ(Langs::replyLang("en-GB"), ReplyLang::en);
    // Locale codes match case-sensitively.
    EXPECT_FALSE(Langs::isSiriLang("en-us"));
    EXPECT_FALSE(Langs::isSiriLang(std::nullopt));
    EXPECT_EQ(Langs::replyLang("zh-TW"), ReplyLang::zhTW);
    EXPECT_EQ(Langs::langOfSiri("zh-CN"), Lang::zhHans);

    const auto options = Langs::siriOptions();
    ASSERT_EQ(options.size(), 11u);
    EXPECT_EQ(options[5], std::make_pair(std::string("pt-BR"), std::string("Português (Brasil)")));
    // "en-GB" is accepted as a Siri locale, as shown above, yet is not offered among the options.
    for (const auto& [codeText, label] : options)
        EXPECT_NE(codeText, "en-GB");
}

TEST(Langs, SpaceMixed)
{
    // A blank goes in at each border between Han and ASCII letters or digits. Existing blanks are
    // not doubled, full-width letters and kana get none, and text under "ja" or "en" is left
    // unchanged.
    EXPECT_EQ(Langs::spaceMixed("中文ABC中文", "zh-CN"), "中文 ABC 中文");
    EXPECT_EQ(Langs::spaceMixed("a3中", "zh-TW"), "a3 中");
    EXPECT_EQ(Langs::spaceMixed("中 a", "zh-CN"), "中 a");
    EXPECT_EQ(Langs::spaceMixed("ＡＢ中かな", "zh-CN"), "ＡＢ中かな");
    EXPECT_EQ(Langs::spaceMixed("中文ABC", "ja"), "中文ABC");
    EXPECT_EQ(Langs::spaceMixed("中文ABC", "en"), "中文ABC");
}

TEST(Langs, CodesAndJson)
{
    // "zh-CN" is a reply code and "zh-Hans" an app code. An unknown code gives nullopt from
    // langFrom but English from replyLangFrom.
    EXPECT_EQ(langFrom("zh-CN"), std::nullopt);
    EXPECT_EQ(langFrom("zh-Hant"), Lang::zhHant);
    EXPECT_EQ(langFrom(std::nullopt), std::nullopt);
    EXPECT_EQ(replyLangFrom("zh-Hans"), ReplyLang::en);
    EXPECT_EQ(replyLangFrom(std::nullopt), ReplyLang::en);
    EXPECT_EQ(replyLangFrom("pt-BR"), ReplyLang::ptBR);
    // allLangs and allReplyLangs run in parallel: the same index must name the same language in
    // both.
    for (std::size_t i = 0; i < allLangs.size(); ++i)
        EXPECT_EQ(info(allLangs[i]).reply, allReplyLangs[i]);

    EXPECT_EQ(nlohmann::json(Lang::ptBR).dump(), "\"pt-BR\"");
    EXPECT_EQ(nlohmann::json("zh-Hans").get<Lang>(), Lang::zhHans);
    EXPECT_THROW(nlohmann::json("zh-CN").get<Lang>(), std::exception);
    EXPECT_EQ(nlohmann::json("zh-CN").get<ReplyLang>(), ReplyLang::zhCN);
}

} // namespace
} // namespace velmora
