/*
 * Decides whether an utterance ends a conversation. One table row per language feeds a single set
 * shared by all languages, and norm() brings both the table words and the spoken text into the
 * same form, so a plain set lookup is enough. Only a whole utterance matches, not a word inside
 * it.
 */
#include "core/conversation/end_words.hpp"

#include <array>

#include "core/text/regex.hpp"
#include "core/text/text.hpp"

namespace velmora::Conversation {

namespace {

// The language's number is the row index. Only the first and last values are checked here, so the
// rows between must be kept in order by hand.
static_assert(static_cast<int>(ReplyLang::en) == 0 && static_cast<int>(ReplyLang::zhTW) == 10,
              "the table rows follow ReplyLang's order");

// The first word of each row is the one endWord() returns, so its place matters; the order of the
// rest has no effect on matching.
constexpr std::string_view enWords[] = {"stop", "goodbye", "thats all", "thanks", "never mind", "thank you", "thats it", "im done", "done", "bye", "nothing", "nothing else", "no thanks", "no thank you", "end", "exit", "quit", "cancel", "no", "nope"};
constexpr std::string_view esWords[] = {"para", "basta", "adiós", "eso es todo", "gracias", "nada más", "déjalo", "nada", "no gracias", "ya está", "listo", "fin", "terminar", "chao", "no"};
constexpr std::string_view frWords[] = {"stop", "au revoir", "cest tout", "merci", "laisse tomber", "rien", "non merci", "rien dautre", "cest fini", "fini", "terminé", "arrête", "non"};
constexpr std::string_view deWords[] = {"stopp", "schluss", "tschüss", "das wars", "danke", "schon gut", "nichts mehr", "nein danke", "nichts", "das ist alles", "fertig", "ende", "beenden", "nein"};
constexpr std::string_view itWords[] = {"basta", "stop", "ciao", "arrivederci", "è tutto", "grazie", "non importa", "lascia stare", "niente", "nientaltro", "no grazie", "finito", "ho finito", "no"};
// norm() keeps accents, so a spelling without them, like "nao", needs an entry of its own.
constexpr std::string_view ptBRWords[] = {"parar", "chega", "tchau", "é só isso", "era só isso", "obrigado", "obrigada", "deixa pra lá", "nada", "só isso", "não obrigado", "não obrigada", "fim", "terminar", "pronto", "não", "nao"};
constexpr std::string_view ruWords[] = {"стоп", "хватит", "пока", "это всё", "это все", "спасибо", "ничего", "не надо", "нет спасибо", "всё", "больше ничего", "конец", "закончить", "нет"};
constexpr std::string_view jaWords[] = {"終わり", "終了", "やめて", "さようなら", "ありがとう", "バイバイ", "もういい", "大丈夫", "大丈夫です", "以上", "以上です", "ないです", "特にない", "結構です", "おしまい", "いいえ"};
constexpr std::string_view koWords[] = {"그만", "종료", "끝", "안녕", "고마워", "감사합니다", "됐어", "없어", "없어요", "괜찮아", "괜찮아요", "그만할게", "이제 됐어", "아니", "아니요"};
constexpr std::string_view zhCNWords[] = {"结束", "退出", "再见", "谢谢", "没事了", "不用了", "没有了", "没了", "没有", "就这样", "就这样吧", "就这些", "没别的了", "不需要了", "拜拜", "不", "不了", "不要了"};
constexpr std::string_view zhTWWords[] = {"結束", "退出", "再見", "謝謝", "沒事了", "不用了", "沒有了", "沒了", "沒有", "就這樣", "就這樣吧", "就這些", "沒別的了", "不需要了", "掰掰", "拜拜", "不", "不了", "不要了"};

constexpr std::array<std::span<const std::string_view>, 11> table{
    enWords, esWords, frWords, deWords, itWords, ptBRWords, ruWords, jaWords, koWords, zhCNWords, zhTWWords};

} // namespace

std::span<const std::string_view> endWords(ReplyLang lang)
{
    const auto i = static_cast<std::size_t>(lang);
    // A value outside the table gives an empty span, which endWord() answers with "stop".
    return i < table.size() ? table[i] : std::span<const std::string_view>();
}

const std::unordered_set<std::string>& allEndWords()
{
    // Built once, at the first call. Words shared by several languages, such as "no", collapse
    // into one entry.
    static const std::unordered_set<std::string> all = [] {
        std::unordered_set<std::string> set;
        for (const auto& words : table) {
            for (std::string_view w : words)
                set.insert(norm(w));
        }
        return set;
    }();
    return all;
}

std::string norm(std::string_view text)
{
    // Marks are deleted rather than turned into spaces, so "that's all" becomes "thats all". NFKC
    // runs first, so full-width letters and marks are folded to their ordinary forms before that.
    static const Text::Regex marks("[\\p{P}\\p{S}]");
    static const Text::Regex spaces("[" + std::string(Text::jsRegexSpaceClass) + "]+");
    const icu::UnicodeString lowered = Text::toUnicode(Text::lower(Text::nfkc(text)));
    const icu::UnicodeString bare = marks.replaceAll(lowered, icu::UnicodeString());
    // Must follow the removal of marks, which can leave gaps: "no - thanks" first becomes "no",
    // two spaces, "thanks", and only then "no thanks".
    const icu::UnicodeString spaced = spaces.replaceAll(bare, icu::UnicodeString(u' '));
    return Text::trimJs(Text::toUtf8(spaced));
}

bool isEndWord(std::string_view text)
{
    return allEndWords().contains(norm(text));
}

std::string_view endWord(ReplyLang lang)
{
    const auto words = endWords(lang);
    return words.empty() ? std::string_view("stop") : words.front();
}

} // namespace velmora::Conversation
