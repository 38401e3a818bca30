/*
 * Turns what the user said into a pick from a numbered bot menu, and holds each reply language's
 * menu texts and word lists. match() works on normalised text in a fixed order: a whole name, a
 * menu number, a refusal for reserved words, the nearest name by edit distance, and for Chinese
 * the nearest name again in pinyin. The word lists are normalised once into a shared constant
 * table, and the one transliterator is shared under a lock. prepare() can build both early;
 * otherwise the first call that needs them pays for it. EntryPreview assembles a sample exchange
 * from the same texts.
 */
#include "core/conversation/chooser.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <numeric>

#include <unicode/translit.h>
#include <unicode/uchar.h>

#include "core/ask/phrase_rows.hpp"
#include "core/conversation/end_words.hpp"
#include "core/text/text.hpp"

namespace velmora {

// Built on the first call and constant afterwards; the views point at string literals, so they
// stay valid. of() and vocabulary() index by the numeric value of ReplyLang, so the entries must
// follow that order. The size 11 is also written in the header and in vocabulary(). An entry left
// out would not stop compilation: the last element would just hold empty texts.
const std::array<ChooserText, 11>& ChooserText::table()
{
    // In allReplyLangs order.
    static const std::array<ChooserText, 11> texts{{
    // en
    ChooserText{
        .ask = "Which bot?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"Did you mean ", "?"},
        .spacedConfirm = false,
        .notFound = "I didn't find that bot.",
        .chosenSeparator = ". ",
        .numbers = {{{"one"}, {"two", "to", "too"}, {"three"}, {"four", "for"}, {"five"}, {"six"}, {"seven"}, {"eight"}, {"nine"}}},
        .numberPrefixes = {"number", "the"},
        .numberSuffixes = {},
        .yes = {"yes", "yeah", "yep", "correct", "right", "thats right"},
        .no = {"no", "nope", "wrong", "not that one"},
    },
    // es
    ChooserText{
        .ask = "¿Qué bot?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"¿Te refieres a ", "?"},
        .spacedConfirm = false,
        .notFound = "No encontré ese bot.",
        .chosenSeparator = ". ",
        .numbers = {{{"uno", "una"}, {"dos"}, {"tres"}, {"cuatro"}, {"cinco"}, {"seis"}, {"siete"}, {"ocho"}, {"nueve"}}},
        .numberPrefixes = {"el número", "número", "el"},
        .numberSuffixes = {},
        .yes = {"sí", "si", "correcto", "eso", "exacto"},
        .no = {"no", "incorrecto", "ese no"},
    },
    // fr
    ChooserText{
        .ask = "Quel bot ?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"Tu veux dire ", " ?"},
        .spacedConfirm = false,
        .notFound = "Je n’ai pas trouvé ce bot.",
        .chosenSeparator = ". ",
        .numbers = {{{"un", "une"}, {"deux"}, {"trois"}, {"quatre"}, {"cinq"}, {"six"}, {"sept"}, {"huit"}, {"neuf"}}},
        .numberPrefixes = {"le numéro", "numéro", "le"},
        .numberSuffixes = {},
        .yes = {"oui", "exact", "cest ça", "ouais"},
        .no = {"non", "pas ça", "pas celui-là"},
    },
    // de
    ChooserText{
        .ask = "Welcher Bot?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"Meinst du ", "?"},
        .spacedConfirm = false,
        .notFound = "Diesen Bot habe ich nicht gefunden.",
        .chosenSeparator = ". ",
        .numbers = {{{"eins", "ein", "eine"}, {"zwei"}, {"drei"}, {"vier"}, {"fünf"}, {"sechs"}, {"sieben"}, {"acht"}, {"neun"}}},
        .numberPrefixes = {"nummer"},
        .numberSuffixes = {},
        .yes = {"ja", "genau", "richtig"},
        .no = {"nein", "falsch", "nicht der"},
    },
    // it
    ChooserText{
        .ask = "Quale bot?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"Intendi ", "?"},
        .spacedConfirm = false,
        .notFound = "Non ho trovato quel bot.",
        .chosenSeparator = ". ",
        .numbers = {{{"uno", "una"}, {"due"}, {"tre"}, {"quattro"}, {"cinque"}, {"sei"}, {"sette"}, {"otto"}, {"nove"}}},
        .numberPrefixes = {"il numero", "numero", "il"},
        .numberSuffixes = {},
        .yes = {"sì", "si", "esatto", "giusto"},
        .no = {"no", "sbagliato", "non quello"},
    },
    // pt-BR
    ChooserText{
        .ask = "Qual bot?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"Você quis dizer ", "?"},
        .spacedConfirm = false,
        .notFound = "Não encontrei esse bot.",
        .chosenSeparator = ". ",
        .numbers = {{{"um", "uma"}, {"dois", "duas"}, {"três", "tres"}, {"quatro"}, {"cinco"}, {"seis"}, {"sete"}, {"oito"}, {"nove"}}},
        .numberPrefixes = {"o número", "número", "o"},
        .numberSuffixes = {},
        .yes = {"sim", "isso", "certo"},
        .no = {"não", "nao", "errado"},
    },
    // ru
    ChooserText{
        .ask = "Какой бот?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"Вы имели в виду ", "?"},
        .spacedConfirm = false,
        .notFound = "Я не нашёл такого бота.",
        .chosenSeparator = ". ",
        .numbers = {{{"один", "первый"}, {"два", "второй"}, {"три", "третий"}, {"четыре", "четвёртый", "четвертый"}, {"пять", "пятый"}, {"шесть", "шестой"}, {"семь", "седьмой"}, {"восемь", "восьмой"}, {"девять", "девятый"}}},
        .numberPrefixes = {"номер"},
        .numberSuffixes = {},
        .yes = {"да", "верно", "правильно"},
        .no = {"нет", "неверно", "не то"},
    },
    // ja
    ChooserText{
        .ask = "どのボットですか？",
        .itemSeparator = "、",
        .menuEnd = "。",
        .confirmText = {"", "ですか？"},
        .spacedConfirm = false,
        .notFound = "そのボットは見つかりませんでした。",
        .chosenSeparator = "。",
        .numbers = {{{"一", "いち"}, {"二", "に"}, {"三", "さん"}, {"四", "よん", "し"}, {"五", "ご"}, {"六", "ろく"}, {"七", "なな", "しち"}, {"八", "はち"}, {"九", "きゅう", "く"}}},
        .numberPrefixes = {},
        .numberSuffixes = {"番目", "番"},
        .yes = {"はい", "うん", "そう", "そうです"},
        .no = {"いいえ", "違う", "ちがう", "違います"},
    },
    // ko
    ChooserText{
        .ask = "어느 봇인가요?",
        .itemSeparator = ", ",
        .menuEnd = ".",
        .confirmText = {"", " 맞나요?"},
        .spacedConfirm = false,
        .notFound = "그 봇을 찾지 못했어요.",
        .chosenSeparator = ". ",
        .numbers = {{{"일", "하나", "한", "첫", "첫번째"}, {"이", "둘", "두", "두번째"}, {"삼", "셋", "세", "세번째"}, {"사", "넷", "네번째"}, {"오", "다섯"}, {"육", "여섯"}, {"칠", "일곱"}, {"팔", "여덟"}, {"구", "아홉"}}},
        .numberPrefixes = {},
        .numberSuffixes = {"번째", "번"},
        .yes = {"네", "응", "예", "맞아", "맞아요"},
        .no = {"아니", "아니요", "아니야", "틀려"},
    },
    // zh-CN
    ChooserText{
        .ask = "问哪个机器人？",
        .itemSeparator = "，",
        .menuEnd = "。",
        .confirmText = {"是", "吗？"},
        .spacedConfirm = true,
        .notFound = "没有找到这个机器人。",
        .chosenSeparator = "。",
        .numbers = {{{"一", "幺"}, {"二", "两"}, {"三"}, {"四"}, {"五"}, {"六"}, {"七"}, {"八"}, {"九"}}},
        .numberPrefixes = {"第"},
        .numberSuffixes = {"个", "号"},
        .yes = {"是", "是的", "对", "对的", "嗯", "好", "好的"},
        .no = {"不对", "不是", "不", "错了"},
    },
    // zh-TW
    ChooserText{
        .ask = "問哪個機器人？",
        .itemSeparator = "，",
        .menuEnd = "。",
        .confirmText = {"是", "嗎？"},
        .spacedConfirm = true,
        .notFound = "沒有找到這個機器人。",
        .chosenSeparator = "。",
        .numbers = {{{"一"}, {"二", "兩"}, {"三"}, {"四"}, {"五"}, {"六"}, {"七"}, {"八"}, {"九"}}},
        .numberPrefixes = {"第"},
        .numberSuffixes = {"個", "號"},
        .yes = {"是", "是的", "對", "對的", "嗯", "好", "好的"},
        .no = {"不對", "不是", "不", "錯了"},
    },

    }};
    return texts;
}

const ChooserText& ChooserText::of(ReplyLang lang)
{
    // A value outside the table falls back to the first entry, English; vocabulary() does the
    // same, so texts and word lists stay in step.
    const auto i = static_cast<std::size_t>(lang);
    return i < table().size() ? table()[i] : table()[0];
}

std::string ChooserText::confirm(std::string_view name) const
{
    // The name goes between the two halves of confirmText: "Nova" gives "Did you mean Nova?" in
    // English. The Chinese entries set spacedConfirm, so only they go through the spacing step.
    const std::string text = confirmText(name);
    return spacedConfirm ? Langs::spaceMixed(text, "zh") : text;
}

// With the choices Nova and Max, English gives "Which bot? 1 Nova, 2 Max.". The numbers are
// positions plus one, which match() undoes when the user answers with a number, so both must see
// the choices in the same order.
std::string ChooserText::menu(const std::vector<EntryChoice>& choices) const
{
    std::string items;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        if (k > 0)
            items += itemSeparator;
        items += std::to_string(k + 1);
        items += ' ';
        items += choices[k].spoken();
    }
    std::string out(ask);
    // The full-width question mark of Japanese and Chinese already carries its own space. The
    // other languages end in an ASCII "?", which needs one before the first number.
    if (!ask.ends_with("？"))
        out += ' ';
    out += items;
    out += menuEnd;
    return out;
}

std::string ChooserText::chosen(std::string_view name, std::string_view prompt) const
{
    std::string out(name);
    out += chosenSeparator;
    out += prompt;
    return out;
}

namespace {

bool isBlank(std::string_view text)
{
    // nextScalar moves pos past the scalar it returns, which is what ends the loop. Empty text
    // never enters it and so counts as blank.
    std::size_t pos = 0;
    while (pos < text.size())
        if (!Text::isSpaceOrTab(Text::nextScalar(text, pos)))
            return false;
    return true;
}

} // namespace

EntryChoice EntryChoice::from(const Bot& bot)
{
    // Positional initialisation: the order must follow the fields of EntryChoice, where neighbours
    // of the same type could be swapped without a compile error.
    return EntryChoice{bot.key, bot.sessionId, bot.name, bot.aliases};
}

std::string EntryChoice::spoken() const
{
    for (const std::string& alias : aliases)
        if (!isBlank(alias))
            return alias;
    return name;
}

namespace Chooser {

namespace {

// Whether a cut at `byte` falls between two user-perceived characters: a prefix or suffix is cut
// only whole, as the words it is compared with are.
bool isCharacterBoundary(std::string_view text, std::size_t byte)
{
    return Text::isGraphemeBoundary(text, byte);
}

bool startsWithWhole(std::string_view s, std::string_view p)
{
    return s.starts_with(p) && isCharacterBoundary(s, p.size());
}

bool endsWithWhole(std::string_view s, std::string_view p)
{
    // The subtraction cannot wrap: it is reached only when ends_with has shown that p is no longer
    // than s.
    return s.ends_with(p) && isCharacterBoundary(s, s.size() - p.size());
}

// Normalised, without empties, longest (in user-perceived characters) first, stored order among equals.
std::vector<std::string> affixes(const std::vector<std::string_view>& list)
{
    // The order matters because number() cuts the first affix that fits and stops. In Spanish, "el
    // número" has to be tried before "el", or "el número dos" would lose only "el" and no longer
    // read as a number.
    std::vector<std::string> out;
    for (std::string_view w : list) {
        std::string n = norm(w);
        if (!n.empty())
            out.push_back(std::move(n));
    }
    std::stable_sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return Text::graphemeCount(a) > Text::graphemeCount(b);
    });
    return out;
}

// A language's word lists in normalised form, prepared once.
struct Vocabulary {
    std::set<std::string> yes;
    std::set<std::string> no;
    std::array<std::set<std::string>, 9> numbers;
    std::vector<std::string> prefixes;
    std::vector<std::string> suffixes;
    std::set<std::string> reserved;
};

const Vocabulary& vocabulary(ReplyLang lang)
{
    // Every language is built in one go under the thread-safe initialisation of a local static.
    // Nothing called from this initialiser may call vocabulary() again, so reserved(), number(),
    // isYes() and isNo() are off limits here; words(), affixes() and norm() do not lead back to
    // it.
    static const std::array<Vocabulary, 11> all = [] {
        // End words are pooled over all languages and copied into each reserved set, while yes, no
        // and number words are added only for the set's own language.
        std::set<std::string> endWords;
        for (ReplyLang l : allReplyLangs)
            for (std::string_view w : Conversation::endWords(l))
                endWords.insert(norm(w));
        std::array<Vocabulary, 11> v;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const ChooserText& t = ChooserText::table()[i];
            Vocabulary& voc = v[i];
            voc.yes = words(t.yes);
            voc.no = words(t.no);
            for (std::size_t k = 0; k < 9; ++k)
                voc.numbers[k] = words(t.numbers[k]);
            voc.prefixes = affixes(t.numberPrefixes);
            voc.suffixes = affixes(t.numberSuffixes);
            voc.reserved = endWords;
            voc.reserved.insert(voc.yes.begin(), voc.yes.end());
            voc.reserved.insert(voc.no.begin(), voc.no.end());
            for (const auto& n : voc.numbers)
                voc.reserved.insert(n.begin(), n.end());
            for (char d = '1'; d <= '9'; ++d)
                voc.reserved.insert(std::string(1, d));
        }
        return v;
    }();
    const auto i = static_cast<std::size_t>(lang);
    return all[i < all.size() ? i : 0];
}

std::optional<int> numberWord(const Vocabulary& v, const std::string& s)
{
    // The index is one less than the number said, hence k + 1. If a word stood in two lists, the
    // lower number would win.
    for (std::size_t k = 0; k < v.numbers.size(); ++k)
        if (v.numbers[k].contains(s))
            return static_cast<int>(k + 1);
    return std::nullopt;
}

// One element per Unicode scalar, so that editDistance() counts a Han character as one edit and
// not as its three UTF-8 bytes.
std::u32string scalars(std::string_view text)
{
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size())
        out += Text::nextScalar(text, pos);
    return out;
}

// Han characters as toneless pinyin. The transliterator is costly to build (about 100 ms) and not
// thread-safe: one instance, used under a lock.
std::mutex toLatinLock;

icu::Transliterator* toLatin()
{
    static const std::unique_ptr<icu::Transliterator> t = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        // A failed creation is stored as null for the life of the process and is not tried again;
        // romanised() then hands its text back unchanged, and Chinese matching goes on without
        // pinyin.
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return t.get();
}

std::string romanised(const std::string& text)
{
    icu::Transliterator* t = toLatin();
    if (!t)
        return text;
    // The conversions to and from ICU's string work on local data, so the lock covers only the
    // transliteration. An empty result falls back to the original text.
    icu::UnicodeString u = Text::toUnicode(text);
    {
        std::lock_guard<std::mutex> guard(toLatinLock);
        t->transliterate(u);
    }
    return u.isEmpty() ? text : Text::toUtf8(u);
}

std::string withoutNonspacingMarks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The scalar is decoded only to look at its category; the bytes between from and pos are
        // copied as they stood.
        const std::size_t from = pos;
        if (u_charType(static_cast<UChar32>(Text::nextScalar(text, pos))) != U_NON_SPACING_MARK)
            out.append(text, from, pos - from);
    }
    return out;
}

// The longest text that can still come near a candidate: one of c scalars is near only at a distance
// of at most c / 4, and two texts are at least their difference in length apart.
std::size_t reach(const std::vector<std::vector<std::string>>& names)
{
    std::size_t longest = 0;
    for (const auto& list : names)
        for (const std::string& candidate : list) {
            const std::size_t c = Text::scalarCount(candidate);
            // Integer division, as in closest(): a name of 8 scalars allows 2 edits and so reaches
            // 10. A text of 11 would be at least 3 edits away.
            longest = std::max(longest, c + c / 4);
        }
    return longest;
}

std::atomic<bool> tablesBuilt{false};

} // namespace

void prepare()
{
    (void)vocabulary(ReplyLang::en); // every language's lists at once
    (void)romanised("中");
    (void)isCharacterBoundary("ab", 1);
    // Stored last, with release order, so a thread that reads true in prepared() also sees
    // everything built above.
    tablesBuilt.store(true, std::memory_order_release);
}

bool prepared()
{
    return tablesBuilt.load(std::memory_order_acquire);
}

std::set<std::string> words(const std::vector<std::string_view>& list)
{
    // Words that normalise alike become one entry. Unlike affixes(), this does not drop a word
    // whose normalised form is empty.
    std::set<std::string> out;
    for (std::string_view w : list)
        out.insert(norm(w));
    return out;
}

bool isYes(std::string_view text, ReplyLang lang)
{
    // The whole normalised text has to equal a listed word; a yes inside a longer sentence does
    // not count.
    return vocabulary(lang).yes.contains(norm(text));
}

bool isNo(std::string_view text, ReplyLang lang)
{
    return vocabulary(lang).no.contains(norm(text));
}

std::optional<int> number(std::string_view text, ReplyLang lang)
{
    const Vocabulary& v = vocabulary(lang);
    std::string s = norm(text);
    // The uncut text is tried first because an affix can be the start of a number word: Portuguese
    // "oito" begins with the prefix "o" and would be cut to "ito". Korean "두번째" is likewise listed
    // whole.
    if (const auto n = numberWord(v, s))
        return n;
    for (const std::string& p : v.prefixes) {
        // The strict size test leaves something to read after the cut, so a text that is only a
        // prefix stays as it is. One prefix and then one suffix may go: "第二个" becomes "二个", then
        // "二", which gives 2.
        if (p.size() < s.size() && startsWithWhole(s, p)) {
            s.erase(0, p.size());
            break;
        }
    }
    for (const std::string& x : v.suffixes) {
        if (x.size() < s.size() && endsWithWhole(s, x)) {
            s.erase(s.size() - x.size());
            break;
        }
    }
    // Exactly one ASCII digit counts. "0" and "10" fall through to the word lists.
    if (s.size() == 1 && s[0] >= '1' && s[0] <= '9')
        return s[0] - '0';
    return numberWord(v, s);
}

const std::set<std::string>& reserved(ReplyLang lang)
{
    return vocabulary(lang).reserved;
}

std::vector<std::string> matchableNames(const std::vector<EntryChoice>& choices, std::size_t index, ReplyLang lang)
{
    // A name held by another choice, as its name or an alias, is dropped for both, since it could
    // not tell them apart. Reserved words go too, and so does whatever number() can read, such as
    // "number two" in English, because match() must be free to take it as a menu position. An
    // empty result means the choice can be picked only by its number.
    std::set<std::string> own;
    std::set<std::string> others;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        std::set<std::string>& into = i == index ? own : others;
        into.insert(norm(choices[i].name));
        for (const std::string& alias : choices[i].aliases)
            into.insert(norm(alias));
    }
    const std::set<std::string>& words = reserved(lang);
    std::vector<std::string> kept;
    for (const std::string& n : own)
        if (!n.empty() && !words.contains(n) && !others.contains(n) && !number(n, lang))
            kept.push_back(n);
    return kept; // a std::set iterates in ascending order
}

std::vector<std::string> ambiguousNames(const std::vector<EntryChoice>& choices, ReplyLang lang)
{
    // Stored names are returned in menu order and may repeat: two choices called "Nova" without
    // aliases give "Nova" twice.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (matchableNames(choices, i, lang).empty())
            out.push_back(choices[i].name);
    return out;
}

std::size_t editDistance(std::u32string_view a, std::u32string_view b)
{
    if (a.empty())
        return b.size();
    if (b.empty())
        return a.size();
    // Two rows are enough, as each cell needs only the row above and the cell to its left. prev
    // starts as 0, 1, 2 and so on, the cost of building each start of b from nothing. "nova"
    // against "nowa" ends at 1, for one substitution.
    std::vector<std::size_t> prev(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(prev.begin(), prev.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitute = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, substitute});
        }
        std::swap(prev, row);
    }
    // The last swap moved the finished row into prev; row now holds the one before it.
    return prev[b.size()];
}

std::optional<std::size_t> closest(std::string_view text, const std::vector<std::vector<std::string>>& names)
{
    struct Best {
        std::size_t index;
        std::size_t distance;
        bool ok;
    };
    // A text out of every candidate's reach is near none; the distances would cost its whole length.
    if (Text::scalarCount(text) > reach(names))
        return std::nullopt;
    const std::u32string a = scalars(text);
    // Holds at most one entry per choice, its nearest name, so two aliases of the same bot do not
    // compete with each other. A choice with no usable candidate is left out.
    std::vector<Best> taking;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::optional<Best> best;
        for (const std::string& candidate : names[i]) {
            if (candidate.empty())
                continue;
            const std::u32string c = scalars(candidate);
            const std::size_t d = editDistance(a, c);
            // A quarter of the candidate's length, rounded down, may differ: none for 3 scalars, 1
            // for 4, 2 for 8.
            if (!best || d < best->distance)
                best = Best{i, d, c.size() / 4 >= d};
        }
        if (best)
            taking.push_back(*best);
    }
    std::stable_sort(taking.begin(), taking.end(),
                     [](const Best& x, const Best& y) { return x.distance < y.distance; });
    if (taking.empty() || !taking[0].ok)
        return std::nullopt;
    // The winner must lead the next choice by at least 2 edits. Distances 1 and 3 pick the first;
    // 1 and 2 pick nothing, and neither does a perfect 0 beside a 1.
    if (taking.size() == 1 || taking[1].distance >= taking[0].distance + 2)
        return taking[0].index;
    return std::nullopt;
}

Match match(std::string_view text, const std::vector<EntryChoice>& choices, ReplyLang lang)
{
    const std::string t = norm(text);
    if (t.empty() || choices.empty())
        return Match::none();
    // Parallel to choices: names[i] belongs to choices[i], and an empty list is kept so that the
    // positions agree.
    std::vector<std::vector<std::string>> names;
    for (std::size_t i = 0; i < choices.size(); ++i)
        names.push_back(matchableNames(choices, i, lang));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::find(names[i].begin(), names[i].end(), t) != names[i].end())
            return Match::exact(i);
    // A number beyond the menu ends the search: "five" with three choices gives none instead of
    // being compared with names.
    if (const auto n = number(text, lang))
        return static_cast<std::size_t>(*n) <= choices.size() ? Match::exact(static_cast<std::size_t>(*n) - 1)
                                                               : Match::none();
    // Without this stop, a word such as "yes" could be taken for a near miss of a similar bot
    // name.
    if (reserved(lang).contains(t))
        return Match::none();
    // All non-empty names take part here, including those matchableNames() refused, so such a name
    // can still win the comparison or spoil another's lead.
    std::vector<std::vector<std::string>> candidates;
    for (const EntryChoice& c : choices) {
        std::vector<std::string> list;
        const auto add = [&](const std::string& n) {
            if (std::string k = norm(n); !k.empty())
                list.push_back(std::move(k));
        };
        add(c.name);
        for (const std::string& alias : c.aliases)
            add(alias);
        candidates.push_back(std::move(list));
    }
    // Refuses a winner that can be picked only by number. A sole bot called "Seven" is one edit
    // from "sevn", yet its list in names is empty because "seven" is a number word, so the result
    // is none.
    const auto pick = [&](std::optional<std::size_t> i) {
        return i && !names[*i].empty() ? Match::fuzzy(*i) : Match::none();
    };
    // A nearest choice found here is final, even when pick() turns it down; pinyin is tried only
    // when the spelling decided nothing.
    if (const auto i = closest(t, candidates))
        return pick(i);
    if (lang != ReplyLang::zhCN && lang != ReplyLang::zhTW)
        return Match::none();
    // Both sides as toneless pinyin: Han words written with other characters of the same sound meet.
    for (auto& list : candidates)
        for (std::string& candidate : list)
            candidate = norm(romanised(candidate));
    // Romanising drops nonspacing marks and keeps every other scalar (at worst three conjoining jamo
    // become one syllable), so a longer text cannot come near a name and is not romanised: that costs
    // time quadratic in the text's length. The marks go first, as romanising would remove them anyway.
    const std::string bare = withoutNonspacingMarks(t);
    // The reach is measured on the romanised candidates. If the longest has 8 scalars, the reach
    // is 10 and a text of more than 30 is refused.
    if (Text::scalarCount(bare) > 3 * reach(candidates))
        return Match::none();
    return pick(closest(norm(romanised(bare)), candidates));
}

} // namespace Chooser

namespace EntryPreview {

std::vector<Line> lines(std::string_view phrase, const std::vector<EntryChoice>& bots, std::string_view siriLang)
{
    const std::optional<std::string> siri{std::string(siriLang)};
    const ReplyLang reply = info(Langs::langOfSiri(siri)).reply;
    const ChooserText& t = ChooserText::of(reply);
    const std::string_view prompt = PhraseRow::of(reply).promptWithoutBot;
    std::vector<Line> out{{true, Langs::heySiri(siri, phrase)}};
    // Cut to nine because number() understands only 1 to 9.
    const std::vector<EntryChoice> shown(bots.begin(), bots.begin() + std::min<std::ptrdiff_t>(std::ssize(bots), 9));
    // No bots leave just the opening phrase. A single bot is confirmed without a menu, giving two
    // lines; two or more give four, with the user answering by the first bot's spoken name.
    if (shown.size() == 1) {
        out.push_back({false, t.chosen(shown[0].spoken(), prompt)});
    } else if (shown.size() >= 2) {
        const std::string first = shown[0].spoken();
        out.push_back({false, t.menu(shown)});
        out.push_back({true, first});
        out.push_back({false, t.chosen(first, prompt)});
    }
    return out;
}

} // namespace EntryPreview

} // namespace velmora
