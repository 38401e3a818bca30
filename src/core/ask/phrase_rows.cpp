/*
 * Keeps, for each reply language, the writing rules, suggested names, unwanted first words and
 * question prompts for Shortcut phrases, and tests whether a phrase is written in the language's
 * script. Rows are constants indexed by the value of ReplyLang. The script test first takes the
 * product name out of the phrase and tidies the spaces, then applies the row's pattern to what is
 * left. Its compiled patterns are built on first use and shared by all later calls.
 */
#include "core/ask/phrase_rows.hpp"

#include <map>

#include "core/text/regex.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

// Checks the two ends of the enum only; the rows between them must be kept in step with ReplyLang
// by hand.
static_assert(static_cast<int>(ReplyLang::en) == 0 && static_cast<int>(ReplyLang::zhTW) == 10,
              "the table rows follow ReplyLang's order");

// en
constexpr std::string_view enProducts[] = {"Vare Zid", "My Vare Zid", "Our Vare Zid"};
constexpr PhraseRow::BadStart enBadStarts[] = {{"ask", false}, {"call", false}, {"play", false}, {"set", false}, {"open", false}, {"turn", false}, {"text", false}, {"what", false}, {"tell", false}, {"search", false}};
// es
constexpr std::string_view esProducts[] = {"Vare Zid", "mi Vare Zid", "mayordomo", "ama de llaves"};
constexpr PhraseRow::BadStart esBadStarts[] = {{"pregunta", false}, {"pregúntale", false}, {"llama", false}, {"pon", false}, {"reproduce", false}, {"abre", false}, {"busca", false}, {"envía", false}, {"qué", false}, {"activa", false}, {"enciende", false}, {"apaga", false}, {"dime", false}};
// fr
constexpr std::string_view frProducts[] = {"Vare Zid", "mon Vare Zid", "majordome", "intendant"};
constexpr PhraseRow::BadStart frBadStarts[] = {{"demande", false}, {"appelle", false}, {"joue", false}, {"mets", false}, {"ouvre", false}, {"cherche", false}, {"envoie", false}, {"quel", false}, {"quelle", false}, {"allume", false}, {"éteins", false}};
// de
constexpr std::string_view deProducts[] = {"Vare Zid", "mein Vare Zid", "Hausgeist", "Haushelfer"};
constexpr PhraseRow::BadStart deBadStarts[] = {{"frag", false}, {"frage", false}, {"ruf", false}, {"spiel", false}, {"öffne", false}, {"such", false}, {"suche", false}, {"schick", false}, {"was", false}, {"schalte", false}, {"stell", false}};
// it
constexpr std::string_view itProducts[] = {"Vare Zid", "il mio Vare Zid", "maggiordomo", "factotum"};
constexpr PhraseRow::BadStart itBadStarts[] = {{"chiedi", false}, {"chiama", false}, {"riproduci", false}, {"metti", false}, {"apri", false}, {"cerca", false}, {"invia", false}, {"che", false}, {"cosa", false}, {"accendi", false}, {"spegni", false}, {"imposta", false}, {"dimmi", false}};
// pt-BR
constexpr std::string_view ptBRProducts[] = {"Vare Zid", "meu Vare Zid", "mordomo", "assistente do lar"};
constexpr PhraseRow::BadStart ptBRBadStarts[] = {{"pergunte", false}, {"ligue", false}, {"toque", false}, {"abra", false}, {"procure", false}, {"busque", false}, {"envie", false}, {"mande", false}, {"qual", false}, {"o que", false}, {"desligue", false}, {"defina", false}, {"diga", false}};
// ru
constexpr std::string_view ruProducts[] = {"Vare Zid", "мой Vare Zid", "домовой", "дворецкий"};
constexpr PhraseRow::BadStart ruBadStarts[] = {{"спроси", false}, {"позвони", false}, {"включи", false}, {"выключи", false}, {"открой", false}, {"найди", false}, {"отправь", false}, {"напиши", false}, {"что", false}, {"поставь", false}, {"скажи", false}};
// ja
constexpr std::string_view jaProducts[] = {"Vare Zid", "うちの Vare Zid", "うち助手", "家事助手"};
constexpr PhraseRow::BadStart jaBadStarts[] = {{"聞いて", false}, {"電話", false}, {"再生", false}, {"開いて", false}, {"検索", false}, {"送って", false}, {"何", false}, {"つけて", false}, {"消して", false}, {"教えて", false}, {"設定", false}};
// ko
constexpr std::string_view koProducts[] = {"Vare Zid", "우리 Vare Zid", "집비서", "집도우미"};
constexpr PhraseRow::BadStart koBadStarts[] = {{"물어봐", false}, {"전화", false}, {"재생", false}, {"열어", false}, {"검색", false}, {"보내", false}, {"뭐", false}, {"켜", false}, {"꺼", false}, {"틀어", false}, {"찾아", false}, {"문자", false}, {"설정", false}};
// zh-CN
constexpr std::string_view zhCNProducts[] = {"Vare Zid", "我的 Vare Zid", "家庭助手", "我家助手"};
constexpr PhraseRow::BadStart zhCNBadStarts[] = {{"问", true}, {"查", false}, {"播放", false}, {"打开", false}, {"设置", false}, {"什么", false}, {"呼叫", false}, {"打电话", false}};
// zh-TW
constexpr std::string_view zhTWProducts[] = {"Vare Zid", "我的 Vare Zid", "居家助理", "我家助理"};
// Not a character-by-character conversion of the zh-CN list: 撥打 and 傳訊息 have no counterpart there,
// so a change to one Chinese list has to be considered separately for the other.
constexpr PhraseRow::BadStart zhTWBadStarts[] = {{"問", true}, {"查", false}, {"播放", false}, {"打開", false}, {"設定", false}, {"什麼", false}, {"打電話", false}, {"撥打", false}, {"呼叫", false}, {"傳訊息", false}};

// Each script pattern is anchored with ^ and $, which the test below depends on: it searches, and
// without the anchors one fitting letter would be enough. Patterns with separators allow exactly
// one between words, so "My  Home" with two spaces fails. The Japanese and Chinese patterns allow
// no space at all, in line with spaced being false. The long vowel mark ー is listed on its own
// because Unicode does not assign it to the Katakana script. Spanish, French, German, Italian and
// Portuguese share one pattern, and the two Chinese rows share another.
constexpr std::array<PhraseRow, 11> table{{
    // en
    {
        .script = "^[A-Za-z]+(?:[ '-][A-Za-z]+)*$",
        .spaced = true,
        .products = enProducts,
        .badStarts = enBadStarts,
        .promptWithBot = {"What would you like to ask ", "?"},
        .promptWithoutBot = "What would you like to ask?",
        .probeName = "Velmora Wait Test",
        .labName = "Velmora Lab",
    },
    // es
    {
        .script = "^\\p{Script=Latin}+(?:[ '’-]\\p{Script=Latin}+)*$",
        .spaced = true,
        .products = esProducts,
        .badStarts = esBadStarts,
        .promptWithBot = {"¿Qué quieres preguntarle a ", "?"},
        .promptWithoutBot = "¿Qué quieres preguntar?",
        .probeName = "prueba de espera",
        .labName = "Velmora Lab",
    },
    // fr
    {
        .script = "^\\p{Script=Latin}+(?:[ '’-]\\p{Script=Latin}+)*$",
        .spaced = true,
        .products = frProducts,
        .badStarts = frBadStarts,
        .promptWithBot = {"Que voulez-vous demander à ", " ?"},
        .promptWithoutBot = "Que voulez-vous demander ?",
        .probeName = "test d'attente",
        .labName = "Velmora Lab",
    },
    // de
    {
        .script = "^\\p{Script=Latin}+(?:[ '’-]\\p{Script=Latin}+)*$",
        .spaced = true,
        .products = deProducts,
        .badStarts = deBadStarts,
        .promptWithBot = {"Was möchtest du ", " fragen?"},
        .promptWithoutBot = "Was möchtest du fragen?",
        .probeName = "Wartetest",
        .labName = "Velmora Lab",
    },
    // it
    {
        .script = "^\\p{Script=Latin}+(?:[ '’-]\\p{Script=Latin}+)*$",
        .spaced = true,
        .products = itProducts,
        .badStarts = itBadStarts,
        .promptWithBot = {"Cosa vuoi chiedere a ", "?"},
        .promptWithoutBot = "Cosa vuoi chiedere?",
        .probeName = "prova di attesa",
        .labName = "Velmora Lab",
    },
    // pt-BR
    {
        .script = "^\\p{Script=Latin}+(?:[ '’-]\\p{Script=Latin}+)*$",
        .spaced = true,
        .products = ptBRProducts,
        .badStarts = ptBRBadStarts,
        .promptWithBot = {"O que você quer perguntar para ", "?"},
        .promptWithoutBot = "O que você quer perguntar?",
        .probeName = "teste de espera",
        .labName = "Velmora Lab",
    },
    // ru
    {
        .script = "^\\p{Script=Cyrillic}+(?:[ -]\\p{Script=Cyrillic}+)*$",
        .spaced = true,
        .products = ruProducts,
        .badStarts = ruBadStarts,
        .promptWithBot = {"", " слушает. Что вы хотите спросить?"},
        .promptWithoutBot = "Что вы хотите спросить?",
        .probeName = "проверка ожидания",
        .labName = "домашняя лаборатория",
    },
    // ja
    {
        .script = "^[\\p{Script=Hiragana}\\p{Script=Katakana}\\p{Script=Han}ー]+$",
        .spaced = false,
        .products = jaProducts,
        .badStarts = jaBadStarts,
        .promptWithBot = {"", "に何を聞きますか？"},
        .promptWithoutBot = "何を聞きますか？",
        .probeName = "待ち時間テスト",
        .labName = "うち実験",
    },
    // ko
    {
        .script = "^\\p{Script=Hangul}+(?: \\p{Script=Hangul}+)*$",
        .spaced = true,
        .products = koProducts,
        .badStarts = koBadStarts,
        .promptWithBot = {"", "에게 무엇을 물어볼까요?"},
        .promptWithoutBot = "무엇을 물어볼까요?",
        .probeName = "대기 테스트",
        .labName = "집 실험",
    },
    // zh-CN
    {
        .script = "^\\p{Script=Han}+$",
        .spaced = false,
        .products = zhCNProducts,
        .badStarts = zhCNBadStarts,
        .promptWithBot = {"想问", "什么？"},
        .promptWithoutBot = "想问什么？",
        .probeName = "家庭等待测试",
        .labName = "家庭实验",
    },
    // zh-TW
    {
        .script = "^\\p{Script=Han}+$",
        .spaced = false,
        .products = zhTWProducts,
        .badStarts = zhTWBadStarts,
        .promptWithBot = {"想問", "什麼？"},
        .promptWithoutBot = "想問什麼？",
        .probeName = "居家等待測試",
        .labName = "居家實驗",
    },
}};

} // namespace

// Returns the constant table by reference, in ReplyLang order; nothing is copied, and the
// reference may be kept.
const std::array<PhraseRow, 11>& PhraseRow::rows()
{
    return table;
}

// The product name is written in Latin letters in every language, so it is removed before the
// test; otherwise "うちの Vare Zid" would fail the Japanese pattern. With it gone, "うちの" remains and
// passes. Only the script is judged here; unwanted first words are not looked at.
bool PhraseRow::scriptMatches(std::string_view phrase) const
{
    // Ignores case but requires exactly one space between the two words, so "vare zid" is removed
    // while "VareZid" stays and is tested as ordinary letters. Being static, it is compiled on the
    // first call only, and the language makes that initialization safe between threads.
    static const Text::Regex product("(?i)vare zid");
    static const Text::Regex spaces("\\s+");
    // Each distinct script pattern compiled once.
    static const auto scripts = [] {
        // The keys are views of the pattern literals in the table, which outlive the map.
        std::map<std::string_view, Text::Regex> m;
        // When the key is already present, try_emplace does not construct the value, so a repeated
        // pattern is not compiled again: the eleven rows yield six entries.
        for (const PhraseRow& row : table)
            m.try_emplace(row.script, row.script);
        return m;
    }();

    // The order matters. Replacing the name with a space keeps its neighbours apart but can leave
    // several spaces in a row: "мой Vare Zid дом" has three after the first step and becomes "мой
    // дом" after the second. Collapsing first would leave those three in place, and the pattern
    // would reject them.
    const std::string folded = spaces.replaceAll(product.replaceAll(phrase, " "), " ");
    // Every space separator and tab is a single U+0020 by now.
    const auto begin = folded.find_first_not_of(' ');
    // Nothing but the product name, or an empty phrase, leaves no letters to judge and counts as a
    // match. A true result therefore does not show that the phrase has any text.
    if (begin == std::string::npos)
        return true;
    // Trims both ends, since the patterns must begin and end with a letter. For " My " begin is 1
    // and the last letter is at 2, giving a length of 2 + 1 - 1 = 2. The last position always
    // exists here because a first one was found. The view points into folded, which lives until
    // the function returns.
    const std::string_view rest = std::string_view(folded).substr(begin, folded.find_last_not_of(' ') + 1 - begin);
    const auto known = scripts.find(script);
    // Rows from the table find their compiled pattern by its text. A PhraseRow made elsewhere with
    // another pattern still works, but its pattern is compiled anew on every call.
    return known != scripts.end() ? known->second.search(rest) : Text::Regex(script).search(rest);
}

// Gives the row for a language as a reference into the table. A value outside the enum's eleven
// falls back to the English row, so a caller needs no check of its own.
const PhraseRow& PhraseRow::of(ReplyLang lang)
{
    const auto i = static_cast<std::size_t>(lang);
    return i < table.size() ? table[i] : table[0];
}

} // namespace velmora
