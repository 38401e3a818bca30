/*
 * Checks the spoken status and error texts of each reply language and the wait-probe sentences.
 * One helper flattens a message record into a list, so that empty, repeated or wrongly inflected
 * texts can be searched for in a loop. Lookup is tested by address, which tells a fallback to the
 * English record from an equal copy. Chosen texts are then pinned exactly, and the probe tests
 * cover number forms and the list of waiting times.
 */
#include "core/ask/messages.hpp"

#include <set>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Lists the 19 texts of a record, calling the three that take a bot name with "Ada". The loops
// below see only what is listed here, so a new message must be added to this list to be checked
// for being empty or repeated.
std::vector<std::string> allTexts(const Messages& m)
{
    return {m.busy("Ada"),    m.inFlight("Ada"),       std::string(m.notSent),      m.noReplyInTime("Ada"),
            std::string(m.refused),       std::string(m.unspeakable),   std::string(m.wrongScript),
            std::string(m.emptyQuestion), std::string(m.tooLong),       std::string(m.badToken),
            std::string(m.forbiddenBot),  std::string(m.botNotConfigured), std::string(m.authFailed),
            std::string(m.upstreamDown),  std::string(m.rateLimited),   std::string(m.internalError),
            std::string(m.more),          std::string(m.goodbye),       std::string(m.restart)};
}

TEST(Messages, ARecordOfDistinctTextsForEveryLanguage)
{
    // Each language has a record of its own: none falls back to another's.
    std::set<std::string> restarts;
    // The restart text alone stands for the whole record: if one language returned another's
    // record, two entries would be equal and the set would come out smaller than the language
    // list.
    for (ReplyLang lang : allReplyLangs)
        restarts.insert(std::string(Messages::of(lang).restart));
    EXPECT_EQ(restarts.size(), allReplyLangs.size());
    for (ReplyLang lang : allReplyLangs) {
        // The list is kept in a variable because allTexts() returns a new vector on each call;
        // begin() and end() must come from the same one.
        const auto texts = allTexts(Messages::of(lang));
        // A field left empty or copied into its neighbour would show here.
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size()) << code(lang);
        for (const std::string& t : texts)
            EXPECT_FALSE(t.empty()) << code(lang);
    }
}

TEST(Messages, LookupFallsBackToEnglish)
{
    const Messages& en = Messages::of(ReplyLang::en);
    // Comparing addresses proves that the very same record comes back, not merely equal words. It
    // also means of() and ofCode() must return references to stored records, not to copies made
    // for the call.
    EXPECT_EQ(&Messages::of(std::nullopt), &en);
    EXPECT_EQ(&Messages::ofCode(std::nullopt), &en);
    // Codes match exactly. "pt" does not reach pt-BR, a script code such as "zh-Hans" is not
    // mapped to a region, and uppercase "EN" is unknown; it gets the English record only because
    // that is the fallback.
    EXPECT_EQ(&Messages::ofCode("pt"), &en);
    EXPECT_EQ(&Messages::ofCode("zh-Hans"), &en);
    EXPECT_EQ(&Messages::ofCode("EN"), &en);
    EXPECT_EQ(&Messages::ofCode("pt-BR"), &Messages::of(ReplyLang::ptBR));
    EXPECT_EQ(Messages::ofCode("pt-BR").goodbye, "Tá bom.");
    EXPECT_EQ(&Messages::ofCode("zh-TW"), &Messages::of(ReplyLang::zhTW));
}

TEST(Messages, TextsWithTheBotName)
{
    // The name goes in unchanged, and its place and spacing belong to each language: Chinese puts
    // no space after it, Russian does. The Korean text follows it with 에서, a particle that keeps
    // its form whatever sound the name ends in.
    EXPECT_EQ(Messages::of(ReplyLang::en).inFlight("Ada"), "Ada is still answering the previous question.");
    EXPECT_EQ(Messages::of(ReplyLang::ko).busy("Ada"), "지금 Ada에서 다른 일을 하고 있습니다. 잠시 후 다시 물어보세요.");
    EXPECT_EQ(Messages::of(ReplyLang::zhCN).busy("Ada"), "Ada正在忙，请稍后再问。");
    EXPECT_EQ(Messages::of(ReplyLang::ru).noReplyInTime("Ada"),
              "Ada не ответил вовремя. Возможно, вопрос уже доставлен: посмотрите переписку в Vare Zid, а не "
              "спрашивайте снова.");
    EXPECT_EQ(Messages::of(ReplyLang::fr).noReplyInTime("Ada"),
              "Ada n\u2019a pas répondu à temps. Votre question est peut-être arrivée : regardez la conversation "
              "dans Vare Zid plutôt que de la reposer.");
}

TEST(Messages, FixedTextsByteForByte)
{
    EXPECT_EQ(Messages::of(ReplyLang::en).notSent, "That didn't get sent in time. Please ask again.");
    EXPECT_EQ(Messages::of(ReplyLang::en).more, "Anything else?");
    EXPECT_EQ(Messages::of(ReplyLang::fr).emptyQuestion, "Je n\u2019ai pas compris. Pouvez-vous répéter ?");
    EXPECT_EQ(Messages::of(ReplyLang::de).restart, "Fangen wir neu an: Sag noch einmal den Namen des Kurzbefehls.");
    EXPECT_EQ(Messages::of(ReplyLang::ru).badToken, "Эта команда больше не работает. Создайте новую в Velmora.");
    EXPECT_EQ(Messages::of(ReplyLang::ja).more, "ほかにありますか？");
    EXPECT_EQ(Messages::of(ReplyLang::zhTW).upstreamDown, "暫時連不上 Vare Zid，請稍後再試。");
    EXPECT_EQ(Messages::of(ReplyLang::ko).goodbye, "알겠습니다.");
}

TEST(Messages, KoreanUsesTheSubjectParticleAfterAVowel)
{
    // "Velmora" ends in a vowel sound: the particle is 가, not 이.
    const Messages& ko = Messages::of(ReplyLang::ko);
    EXPECT_EQ(ko.authFailed, "Velmora가 Vare Zid에 로그인할 수 없습니다. 설정을 확인하세요.");
    EXPECT_EQ(ko.refused, "답이 왔지만 이 질문에 대한 답인지 Velmora가 확인할 수 없어서 읽어 드리지 않습니다. Vare Zid에서 "
                          "확인하세요.");
    // Looks for the wrong particle in the whole record, so a text not pinned above is covered as
    // well.
    for (const std::string& t : allTexts(ko))
        EXPECT_EQ(t.find("Velmora이"), std::string::npos) << t;
}

TEST(ProbeText, RussianPluralForms)
{
    // Numbers ending in 1 take секунду, those ending in 2 to 4 секунды, and the rest секунд, but
    // 11 to 14 always take секунд. So 21 is like 1, while 111 ends in 11 and is like 5. Negative
    // numbers take секунд throughout: -22 treated by its absolute value would give секунды and
    // fail.
    const std::pair<long long, std::string> cases[] = {
        {1, "Подождал 1 секунду."},   {2, "Подождал 2 секунды."},  {4, "Подождал 4 секунды."},
        {5, "Подождал 5 секунд."},    {11, "Подождал 11 секунд."}, {12, "Подождал 12 секунд."},
        {14, "Подождал 14 секунд."},  {21, "Подождал 21 секунду."}, {22, "Подождал 22 секунды."},
        {58, "Подождал 58 секунд."},  {111, "Подождал 111 секунд."}, {0, "Подождал 0 секунд."},
        {-1, "Подождал -1 секунд."},  {-22, "Подождал -22 секунд."},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(Catalogs::probeText(ReplyLang::ru, n), text) << n;
}

TEST(ProbeText, OtherLanguages)
{
    EXPECT_EQ(Catalogs::probeText(ReplyLang::en, 5), "Waited 5 seconds.");
    // The English sentence has one fixed form, whatever the number. The shortest step checked
    // below is 5, so the singular is not among the waiting times.
    EXPECT_EQ(Catalogs::probeText(ReplyLang::en, 1), "Waited 1 seconds.");
    EXPECT_EQ(Catalogs::probeText(ReplyLang::de, 30), "30 Sekunden gewartet.");
    EXPECT_EQ(Catalogs::probeText(ReplyLang::fr, 10), "J\u2019ai attendu 10 secondes.");
    EXPECT_EQ(Catalogs::probeText(ReplyLang::ja, 15), "15秒待ちました。");
    EXPECT_EQ(Catalogs::probeText(ReplyLang::ko, 20), "20초 기다렸습니다.");
    EXPECT_EQ(Catalogs::probeText(ReplyLang::zhTW, 10), "等了10秒，收到。");
    EXPECT_EQ(Catalogs::probeText(ReplyLang::zhCN, 10), "等了10秒，收到。");
    // A negative count is printed with its sign, neither clamped nor refused.
    EXPECT_EQ(Catalogs::probeText(ReplyLang::ptBR, -3), "Esperei -3 segundos.");
    // Whatever the wording, the number has to appear in ASCII digits, so a sentence that lost its
    // placeholder fails here.
    for (ReplyLang lang : allReplyLangs)
        EXPECT_NE(Catalogs::probeText(lang, 40).find("40"), std::string::npos) << code(lang);
}

TEST(ProbeText, Steps)
{
    // Pins the values, their rising order and their number. In Russian each of them takes секунд,
    // so the other two forms are reached only by the table above.
    EXPECT_EQ(Catalogs::probeSteps, (std::array<int, 9>{5, 10, 15, 20, 25, 30, 40, 50, 58}));
}

} // namespace
} // namespace velmora
