/*
 * Guards the language tables behind the shortcut phrases and the setup steps shown for the phone.
 * The first half reads the PhraseRow table: sizes, marked entries, prompts and the script
 * patterns, which are compiled and tried on sample names. The second half calls
 * Profile::phoneSteps, which fills a bot name and a host into five instructions, and checks that
 * they are complete, exactly worded and filled in one pass. The halves use different language
 * types, ReplyLang and Lang, and so different lists.
 */
#include "core/ask/phone_steps.hpp"
#include "core/ask/phrase_rows.hpp"

#include "core/text/regex.hpp"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

TEST(PhraseRows, CountsOfEveryRow)
{
    // Each inner pair holds the number of product names, then the number of bad starts. Adding or
    // dropping a phrase in a row means changing its pair here.
    const std::pair<ReplyLang, std::pair<std::size_t, std::size_t>> counts[] = {
        {ReplyLang::en, {3, 10}}, {ReplyLang::es, {4, 13}}, {ReplyLang::fr, {4, 11}}, {ReplyLang::de, {4, 11}},
        {ReplyLang::it, {4, 13}}, {ReplyLang::ptBR, {4, 13}}, {ReplyLang::ru, {4, 11}}, {ReplyLang::ja, {4, 11}},
        {ReplyLang::ko, {4, 13}}, {ReplyLang::zhCN, {4, 8}},  {ReplyLang::zhTW, {4, 10}},
    };
    // Stops the build when a reply language is added without counts. It compares sizes only, so a
    // language entered twice in place of another would get through.
    static_assert(std::size(counts) == allReplyLangs.size(), "a row for every language");
    for (const auto& [lang, n] : counts) {
        const PhraseRow& row = PhraseRow::of(lang);
        EXPECT_EQ(row.products.size(), n.first) << code(lang);
        EXPECT_EQ(row.badStarts.size(), n.second) << code(lang);
        // The order matters as well as the content: this product name must come first in every
        // language.
        EXPECT_EQ(row.products.front(), "Vare Zid") << code(lang);
        // Korean is left out on purpose of this list, since it is written with spaces between
        // words.
        const bool cjkUnspaced = lang == ReplyLang::ja || lang == ReplyLang::zhCN || lang == ReplyLang::zhTW;
        EXPECT_EQ(row.spaced, !cjkUnspaced) << code(lang);
        // Each flag adds 0 or 1, so this counts the marked entries. Exactly one is expected in
        // each Chinese row and none elsewhere.
        std::size_t strong = 0;
        for (const auto& b : row.badStarts)
            strong += b.strong;
        EXPECT_EQ(strong, lang == ReplyLang::zhCN || lang == ReplyLang::zhTW ? 1u : 0u) << code(lang);
    }
    EXPECT_EQ(PhraseRow::of(ReplyLang::zhCN).badStarts.front().word, "问");
    EXPECT_EQ(PhraseRow::of(ReplyLang::zhTW).badStarts.front().word, "問");
    // Pins a position in the middle of the list and shows that an entry may be more than one word.
    EXPECT_EQ(PhraseRow::of(ReplyLang::ptBR).badStarts[9].word, "o que");
}

TEST(PhraseRows, Prompts)
{
    // The name may stand at the end, in the middle or, as in Russian, at the start, so a prompt
    // cannot be made by appending the name to a fixed text.
    EXPECT_EQ(PhraseRow::of(ReplyLang::en).promptWithBot("Nova"), "What would you like to ask Nova?");
    EXPECT_EQ(PhraseRow::of(ReplyLang::fr).promptWithBot("Nova"), "Que voulez-vous demander à Nova ?");
    EXPECT_EQ(PhraseRow::of(ReplyLang::ru).promptWithBot("Нова"), "Нова слушает. Что вы хотите спросить?");
    EXPECT_EQ(PhraseRow::of(ReplyLang::zhCN).promptWithBot("小助手"), "想问小助手什么？");
    EXPECT_EQ(PhraseRow::of(ReplyLang::ko).promptWithoutBot, "무엇을 물어볼까요?");
    EXPECT_EQ(PhraseRow::of(ReplyLang::ja).labName, "うち実験");
    EXPECT_EQ(PhraseRow::of(ReplyLang::fr).probeName, "test d'attente");
    EXPECT_EQ(PhraseRow::of(ReplyLang::ru).labName, "домашняя лаборатория");
}

TEST(PhraseRows, ScriptPatternsCompileAndTellScripts)
{
    // For each language, one name its script pattern must find and one it must not. The rules
    // differ: a space is accepted in Korean but not in Japanese or Chinese, and the French sample
    // allows a curly apostrophe but no digit.
    const struct {
        ReplyLang lang;
        std::string_view heard;
        std::string_view notHeard;
    } cases[] = {
        {ReplyLang::en, "My Butler", "Mon Majordôme"},
        {ReplyLang::fr, "l\u2019intendant", "Nova 2"},
        {ReplyLang::ru, "мой дворецкий", "мой butler"},
        {ReplyLang::ja, "うちのアシスタント", "うちの 助手"},
        {ReplyLang::ko, "집 비서", "집비서 2"},
        {ReplyLang::zhTW, "居家助理", "居家 助理"},
    };
    for (const auto& c : cases) {
        // search() may match anywhere in the text, so the pattern itself has to cover the whole
        // name. One content with a run of Cyrillic letters would find "мой" in "мой butler" and
        // accept the mixed name.
        const Text::Regex script(PhraseRow::of(c.lang).script);
        EXPECT_TRUE(script.search(c.heard)) << c.heard;
        EXPECT_FALSE(script.search(c.notHeard)) << c.notHeard;
    }
    // The samples cover only some languages. This loop at least compiles the pattern of every row,
    // so a syntax error shows here and not when the pattern is first used.
    for (const PhraseRow& row : PhraseRow::rows())
        EXPECT_NO_THROW(Text::Regex{row.script});
}

TEST(PhoneSteps, FiveStepsForEveryPhoneLanguage)
{
    for (Lang lang : allLangs) {
        const auto steps = Profile::phoneSteps(lang, "Nova", "studio");
        // Five different instructions, none of them left empty or repeated.
        EXPECT_EQ(std::set<std::string>(steps.begin(), steps.end()).size(), steps.size()) << code(lang);
        for (const std::string& s : steps) {
            EXPECT_FALSE(s.empty()) << code(lang);
            // Neither argument contains a brace, so one found here can only be a placeholder that
            // was not filled.
            EXPECT_EQ(s.find('{'), std::string::npos) << code(lang);
        }
        // Steps are counted from 0. The second one names both the shortcut and the host to allow,
        // and the last one has the user say the name.
        EXPECT_NE(steps[1].find("Nova"), std::string::npos) << code(lang);
        EXPECT_NE(steps[1].find("studio"), std::string::npos) << code(lang);
        EXPECT_NE(steps[4].find("Nova"), std::string::npos) << code(lang);
        // A translation that was never written, with the English text left in its place, would
        // pass the checks above; this comparison catches it on the first step.
        if (lang != Lang::en)
            EXPECT_NE(steps[0], Profile::phoneSteps(Lang::en, "Nova", "studio")[0]) << code(lang);
    }
}

TEST(PhoneSteps, TextsByteForByte)
{
    const auto en = Profile::phoneSteps(Lang::en, "Nova", "studio");
    EXPECT_EQ(en[1], "In the Shortcuts app, run \"Nova\" once by tapping it, and allow it to connect to studio.");
    EXPECT_NE(en[3].find("(Personal Requests before iOS 26)"), std::string::npos);
    const auto ru = Profile::phoneSteps(Lang::ru, "Нова", "studio");
    // The no-break space is written as an escape because it looks like a plain space in the
    // source, and the comparison tells the two apart.
    EXPECT_EQ(ru[2], "Откройте сведения о команде (ⓘ) и включите «Запуск при\u00A0заблокированном экране», если этот "
                     "пункт есть.");
    EXPECT_EQ(ru[4], "Сначала проверьте на iPhone (язык Siri должен совпадать с языком HomePod): «Привет, Siri, Нова». "
                     "Новое имя на HomePod может заработать через несколько минут или в течение суток.");
    const auto ko = Profile::phoneSteps(Lang::ko, "노바", "studio");
    EXPECT_NE(ko[3].find("“나의\u00A0찾기”"), std::string::npos);
    const auto zh = Profile::phoneSteps(Lang::zhHans, "小助手", "studio");
    EXPECT_EQ(zh[1], "在“快捷指令” App 中轻点“小助手”运行一次，并允许它连接 studio。");
    EXPECT_NE(zh[3].find("个人请求"), std::string::npos);
    EXPECT_EQ(Profile::phoneSteps(Lang::zhHant, "Nova", "studio")[4],
              "先在 iPhone 上測試（iPhone 的 Siri 語言要和 HomePod 的一致）：「嘿 Siri，Nova」。新名字在 HomePod "
              "上可能要幾分鐘到一天才生效。");
    // Only English and Simplified Chinese mention the feature's older name.
    for (Lang lang : allLangs) {
        // The digits of "iOS 26" are enough to detect the remark about the older name. They are
        // searched for only in the fourth step, and the arguments must not contain "26"
        // themselves.
        const bool mentions = Profile::phoneSteps(lang, "Nova", "studio")[3].find("26") != std::string::npos;
        EXPECT_EQ(mentions, lang == Lang::en || lang == Lang::zhHans) << code(lang);
    }
}

TEST(PhoneSteps, FilledTextIsNotScannedAgain)
{
    // Each value looks like the other's placeholder. Replacing {name} first and then {host} over
    // the whole text would turn the inserted "{host}" into "{name}" as well, and both places would
    // read the same. The expected text needs a single pass that skips what it has just inserted.
    const auto steps = Profile::phoneSteps(Lang::en, "{host}", "{name}");
    EXPECT_EQ(steps[1], "In the Shortcuts app, run \"{host}\" once by tapping it, and allow it to connect to {name}.");
}

} // namespace
} // namespace velmora
