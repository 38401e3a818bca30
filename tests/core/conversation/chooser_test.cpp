/*
 * Tests how an utterance is matched against a menu of bots: exact name first, then menu number,
 * then reserved words, then near matches by edit distance, with a second attempt on pinyin for the
 * two Chinese languages. expectMatches drives the tables for Chooser::match, while numbers, yes
 * and no words, distances, spoken texts and the preview have tests of their own. At the end a
 * plain reimplementation of the whole decision is compared with the real one on random utterances,
 * to show up any shortcut for long input that changes an answer.
 */
#include "core/conversation/chooser.hpp"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/translit.h>

namespace velmora {
namespace {

using Chooser::Match;

// A braced list is evaluated from left to right, so name is read for the key and the session id
// before it is moved from. Moving it earlier would leave those two without the name.
EntryChoice bot(std::string name, std::vector<std::string> aliases = {})
{
    return EntryChoice{"key-" + name, "session-" + name, std::move(name), std::move(aliases)};
}

struct Said {
    const char* text;
    Match expected;
};

// Uses EXPECT rather than ASSERT so that a mismatch does not hide the cases after it.
void expectMatches(const std::vector<EntryChoice>& choices, ReplyLang lang, const std::vector<Said>& cases)
{
    for (const Said& c : cases) {
        const Match m = Chooser::match(c.text, choices, lang);
        EXPECT_TRUE(m == c.expected) << "'" << c.text << "' in " << code(lang) << ": got kind "
                                     << static_cast<int>(m.kind) << " index " << m.index;
    }
}

TEST(ChooserMatch, NamesNumbersAndReservedWords)
{
    // "alpa" is one edit from "alpha", whose five letters allow 5 / 4 = 1. "3" reads as a number
    // beyond the two bots and gives nothing, without going on to a near match.
    expectMatches({bot("Alpha"), bot("Beta")}, ReplyLang::en,
                  {
                      {"alpha", Match::exact(0)},
                      {"ALPHA", Match::exact(0)},
                      {"Beta!", Match::exact(1)},
                      {"number two", Match::exact(1)},
                      {"the two", Match::exact(1)},
                      {"two", Match::exact(1)},
                      {"too", Match::exact(1)},
                      {"to", Match::exact(1)},
                      {"2", Match::exact(1)},
                      {"\uFF12", Match::exact(1)}, // full-width digit
                      {"3", Match::none()},
                      {"yes", Match::none()},
                      {"stop", Match::none()},
                      {"basta", Match::none()}, // an end word of another language
                      {"alpa", Match::fuzzy(0)},
                      {"alpah", Match::none()}, // two edits on five letters
                      {"", Match::none()},
                      {"?!", Match::none()},
                  });
    EXPECT_TRUE(Chooser::match("alpha", {}, ReplyLang::en) == Match::none());
}

TEST(ChooserMatch, OtherNamesAndNearMatches)
{
    // Names are compared without case, spaces and hyphens, so "Nova-Bot" is exact. The blank alias
    // must be skipped and not become an empty name. "novabott" has one letter too many, which the
    // seven letters of "novabot" just allow (7 / 4 = 1).
    expectMatches({bot("Alpha", {"Research Helper", "  "}), bot("Beta", {"Nova Bot"})}, ReplyLang::en,
                  {
                      {"research helper", Match::exact(0)},
                      {"Nova-Bot", Match::exact(1)},
                      {"novabott", Match::fuzzy(1)},
                      {"reserch helper", Match::fuzzy(0)},
                  });
    // The runner-up must be two edits further away; short names allow no edit.
    expectMatches({bot("Robert"), bot("Roberta")}, ReplyLang::en, {{"rober", Match::none()}});
    // Three letters allow 3 / 4 = 0 edits, so "mix" fails although it is one letter away. In the
    // case before, "rober" is one edit from "Robert" and two from "Roberta", a lead of only one.
    expectMatches({bot("Max")}, ReplyLang::en, {{"mix", Match::none()}, {"max", Match::exact(0)}});
}

TEST(ChooserMatch, SharedNamesAnswerOnlyToTheirNumber)
{
    // Both names are equal once case and punctuation are gone, so neither can be picked by voice.
    // "nva" is one edit from each, a tie, and only the number still tells them apart.
    const std::vector<EntryChoice> choices{bot("Nova"), bot("nova!")};
    for (ReplyLang lang : allReplyLangs) {
        EXPECT_EQ(Chooser::ambiguousNames(choices, lang), (std::vector<std::string>{"Nova", "nova!"}));
        expectMatches(choices, lang, {{"Nova", Match::none()}, {"nva", Match::none()}, {"2", Match::exact(1)}});
    }
}

TEST(ChooserMatch, EndWordsNeverNameABot)
{
    // The first three names are end words and stay barred even where they belong to a language
    // other than the reply language. "prontoo" is within one edit of "Pronto" and still gives
    // nothing, since a near match must not bring back a barred name. "Alexandra" has nine letters,
    // allows two edits and is reached with one.
    const std::vector<EntryChoice> choices{bot("Ende"), bot("Pronto"), bot("Fin"), bot("Alexandra")};
    for (ReplyLang lang : {ReplyLang::en, ReplyLang::ja, ReplyLang::de}) {
        EXPECT_EQ(Chooser::ambiguousNames(choices, lang), (std::vector<std::string>{"Ende", "Pronto", "Fin"}));
        expectMatches(choices, lang,
                      {{"ende", Match::none()}, {"prontoo", Match::none()}, {"1", Match::exact(0)},
                       {"alexandro", Match::fuzzy(3)}});
    }
}

TEST(ChooserMatch, NamesThatReadAsNumbersOrReservedWords)
{
    // "Nummer 4" is a menu number in German only; "第一" in Chinese only.
    EXPECT_TRUE(Chooser::matchableNames({bot("Nummer 4")}, 0, ReplyLang::de).empty());
    // The name comes back in its normalised form, in lower case and without the space.
    EXPECT_EQ(Chooser::matchableNames({bot("Nummer 4")}, 0, ReplyLang::en), std::vector<std::string>{"nummer4"});
    EXPECT_TRUE(Chooser::matchableNames({bot("第一")}, 0, ReplyLang::zhCN).empty());
    EXPECT_EQ(Chooser::matchableNames({bot("第一")}, 0, ReplyLang::ja), std::vector<std::string>{"第一"});
    // A reserved alias drops out, the other names stay, sorted.
    EXPECT_EQ(Chooser::matchableNames({bot("Zed", {"Yes", "Ada"})}, 0, ReplyLang::en),
              (std::vector<std::string>{"ada", "zed"}));
}

TEST(ChooserMatch, MandarinRetryComparesPinyin)
{
    // 晓明 and 小明 read alike (xiao ming) but share one character of two.
    const std::vector<EntryChoice> choices{bot("小明"), bot("Nova")};
    // As characters the two names are one edit apart, but two characters allow 2 / 4 = 0 edits. In
    // pinyin both become "xiaoming", at distance 0.
    expectMatches(choices, ReplyLang::zhCN, {{"晓明", Match::fuzzy(0)}, {"小明", Match::exact(0)}});
    expectMatches(choices, ReplyLang::zhTW, {{"曉明", Match::fuzzy(0)}});
    // The pinyin attempt belongs to the two Chinese reply languages, so the same utterance finds
    // nothing in Japanese or Korean.
    expectMatches(choices, ReplyLang::ja, {{"晓明", Match::none()}});
    expectMatches(choices, ReplyLang::ko, {{"晓明", Match::none()}});
    // A retry that lands on a bot without a matchable name gives nothing.
    expectMatches({bot("小明"), bot("小明!")}, ReplyLang::zhCN, {{"晓明", Match::none()}});
}

// expected is the number as spoken, counted from 1, and not an index; nullopt means the text does
// not read as a menu number.
struct Number {
    const char* text;
    ReplyLang lang;
    std::optional<int> expected;
};

TEST(ChooserNumber, DigitsWordsPrefixesAndSuffixes)
{
    // At most one prefix is cut, which is why the longest has to be tried first: cutting only "el"
    // from "el número dos" would leave "número dos", with no second cut to reach "dos". "0" and
    // "10" are rejected, so those digits yield no number even for a tenth bot.
    const Number cases[] = {
        {"el número dos", ReplyLang::es, 2}, // the longest prefix goes first
        {"el dos", ReplyLang::es, 2},
        {"Número 7", ReplyLang::es, 7},
        {"le numéro trois", ReplyLang::fr, 3},
        {"Nummer vier", ReplyLang::de, 4},
        {"il numero otto", ReplyLang::it, 8},
        {"o número um", ReplyLang::ptBR, 1},
        {"três", ReplyLang::ptBR, 3},
        {"номер два", ReplyLang::ru, 2},
        {"четвёртый", ReplyLang::ru, 4},
        {"2番", ReplyLang::ja, 2},
        {"二番目", ReplyLang::ja, 2},
        {"きゅう", ReplyLang::ja, 9},
        {"두 번째", ReplyLang::ko, 2},
        {"3번", ReplyLang::ko, 3},
        {"다섯", ReplyLang::ko, 5},
        {"第二个", ReplyLang::zhCN, 2},
        {"两", ReplyLang::zhCN, 2},
        {"第三號", ReplyLang::zhTW, 3},
        {"\uFF15", ReplyLang::en, 5},
        {"Four.", ReplyLang::en, 4},
        {"10", ReplyLang::en, std::nullopt},
        {"0", ReplyLang::en, std::nullopt},
        {"number", ReplyLang::en, std::nullopt}, // a prefix alone is not cut
        {"番", ReplyLang::ja, std::nullopt},
        {"number number 2", ReplyLang::en, std::nullopt}, // one prefix at most
        {"two", ReplyLang::de, std::nullopt},
        {"", ReplyLang::en, std::nullopt},
    };
    for (const Number& c : cases)
        EXPECT_EQ(Chooser::number(c.text, c.lang), c.expected) << c.text << " in " << code(c.lang);
}

TEST(ChooserYesNo, WholeUtteranceOnly)
{
    EXPECT_TRUE(Chooser::isYes("Yes!", ReplyLang::en));
    EXPECT_TRUE(Chooser::isYes("That's right.", ReplyLang::en));
    // "yes please" is neither a yes nor a no, so a caller has to deal with a third outcome besides
    // the two.
    EXPECT_FALSE(Chooser::isYes("yes please", ReplyLang::en));
    EXPECT_FALSE(Chooser::isNo("yes please", ReplyLang::en));
    EXPECT_TRUE(Chooser::isNo("Not that one", ReplyLang::en));
    // The apostrophe here is the typographic one, while the English phrase above has the straight
    // one; both forms have to be understood.
    EXPECT_TRUE(Chooser::isYes("C’est ça", ReplyLang::fr));
    EXPECT_TRUE(Chooser::isNo("pas celui-là", ReplyLang::fr));
    EXPECT_TRUE(Chooser::isYes("Sí", ReplyLang::es));
    EXPECT_TRUE(Chooser::isYes("是的", ReplyLang::zhCN));
    EXPECT_TRUE(Chooser::isNo("不对", ReplyLang::zhCN));
    EXPECT_TRUE(Chooser::isNo("違います", ReplyLang::ja));
    EXPECT_FALSE(Chooser::isYes("ja", ReplyLang::en)); // words of the reply language only
}

TEST(ChooserEditDistance, Levenshtein)
{
    EXPECT_EQ(Chooser::editDistance(U"", U"abc"), 3u);
    EXPECT_EQ(Chooser::editDistance(U"abc", U""), 3u);
    EXPECT_EQ(Chooser::editDistance(U"kitten", U"sitting"), 3u);
    // Swapped neighbours cost two edits, since plain Levenshtein has no step for a swap.
    EXPECT_EQ(Chooser::editDistance(U"alpha", U"alpah"), 2u);
    EXPECT_EQ(Chooser::editDistance(U"😀a", U"a"), 1u); // one scalar, whatever its UTF-16 length
}

TEST(ChooserClosest, MarginAndAllowance)
{
    using Names = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Chooser::closest("alpa", Names{{"alpha"}, {"beta"}}), 0u);
    // The result is the position in the outer list. An entry without candidates cannot win but
    // keeps its place, so the answer is 2 and not 1.
    EXPECT_EQ(Chooser::closest("alpa", Names{{"beta"}, {}, {"zzz", "alpha"}}), 2u);
    EXPECT_EQ(Chooser::closest("abcd", Names{{"abce"}, {"abcf"}}), std::nullopt);        // a tie
    EXPECT_EQ(Chooser::closest("abcdefgh", Names{{"abcdefxy"}}), 0u);                   // 8 scalars allow 2
    EXPECT_EQ(Chooser::closest("abcdefgh", Names{{"abcdexyz"}}), std::nullopt);         // 3 edits
    // The first candidate reaching the best distance decides whether it is allowed.
    EXPECT_EQ(Chooser::closest("abcd", Names{{"abcx", "abcxyzzzzzzz"}}), 0u);
    // "abx" is nearest with one edit, but its three letters allow none. The eight letters of the
    // second name would allow two, yet it is farther away and lends the first no allowance.
    EXPECT_EQ(Chooser::closest("abc", Names{{"abx", "abxxxxxx"}}), std::nullopt);
    EXPECT_EQ(Chooser::closest("x", Names{}), std::nullopt);
}

TEST(EntryChoiceFromBot, CopiesNamesAndGrant)
{
    Bot b;
    b.key = "work";
    b.name = "Work Bot";
    b.sessionId = "s-1";
    b.aliases = {"Worky"};
    const EntryChoice c = EntryChoice::from(b);
    EXPECT_EQ(c, (EntryChoice{"work", "s-1", "Work Bot", {"Worky"}}));
    EXPECT_EQ(c.grant(), (BotGrant{"work", "s-1"}));
}

TEST(EntryChoiceSpoken, FirstNonBlankAliasAsStored)
{
    // U+3000, the ideographic space, counts as blank too, so the first alias is passed over. With
    // no alias at all, the name is spoken.
    EXPECT_EQ(bot("Alpha", {" \t\u3000", "Nia"}).spoken(), "Nia");
    EXPECT_EQ(bot("Alpha").spoken(), "Alpha");
    // Blankness only decides which alias is taken; the chosen one keeps its spaces.
    EXPECT_EQ(bot("Alpha", {" Nia "}).spoken(), " Nia ");
}

TEST(ChooserText, MenuConfirmAndChosen)
{
    // Beta is read out by its alias, as spoken() would give it. The punctuation follows the
    // language: French puts a space before the question mark, Chinese and Japanese use full-width
    // marks.
    const std::vector<EntryChoice> two{bot("Alpha"), bot("Beta", {"Bee"})};
    EXPECT_EQ(ChooserText::of(ReplyLang::en).menu(two), "Which bot? 1 Alpha, 2 Bee.");
    EXPECT_EQ(ChooserText::of(ReplyLang::ja).menu(two), "どのボットですか？1 Alpha、2 Bee。");
    EXPECT_EQ(ChooserText::of(ReplyLang::zhCN).menu(two), "问哪个机器人？1 Alpha，2 Bee。");
    EXPECT_EQ(ChooserText::of(ReplyLang::fr).menu(two), "Quel bot ? 1 Alpha, 2 Bee.");
    EXPECT_EQ(ChooserText::of(ReplyLang::en).confirm("Nova"), "Did you mean Nova?");
    EXPECT_EQ(ChooserText::of(ReplyLang::fr).confirm("Nova"), "Tu veux dire Nova ?");
    EXPECT_EQ(ChooserText::of(ReplyLang::ko).confirm("Nova"), "Nova 맞나요?");
    // A Latin name is set off from the Chinese characters by spaces; the Chinese name in the next
    // case is not.
    EXPECT_EQ(ChooserText::of(ReplyLang::zhCN).confirm("Nova"), "是 Nova 吗？");
    EXPECT_EQ(ChooserText::of(ReplyLang::zhTW).confirm("小明"), "是小明嗎？");
    EXPECT_EQ(ChooserText::of(ReplyLang::en).chosen("Alpha", "What would you like to ask?"),
              "Alpha. What would you like to ask?");
    EXPECT_EQ(ChooserText::of(ReplyLang::ja).chosen("Alpha", "何を聞きますか？"), "Alpha。何を聞きますか？");
}

TEST(EntryPreviewLines, SampleExchange)
{
    using L = EntryPreview::Line;
    // true marks a line the user says, false one that is answered. With several bots the sample
    // user picks the first one by name.
    EXPECT_EQ(EntryPreview::lines("Ask Nova", {bot("Alpha"), bot("Beta")}, "en-US"),
              (std::vector<L>{{true, "Hey Siri, Ask Nova"},
                              {false, "Which bot? 1 Alpha, 2 Beta."},
                              {true, "Alpha"},
                              {false, "Alpha. What would you like to ask?"}}));
    // Without bots only the user's opening line is left. With a single bot, as in the next case,
    // the menu and the choice drop out and the bot is named at once.
    EXPECT_EQ(EntryPreview::lines("Ask Nova", {}, "en-US"), (std::vector<L>{{true, "Hey Siri, Ask Nova"}}));
    EXPECT_EQ(EntryPreview::lines("Frag Nova", {bot("Alpha", {"Al"})}, "de-DE"),
              (std::vector<L>{{true, "Hey Siri, Frag Nova"}, {false, "Al. Was möchtest du fragen?"}}));
    // An unknown locale speaks English; a Chinese line gets Han/Latin spacing.
    EXPECT_EQ(EntryPreview::lines("Ask Nova", {}, "xx-YY")[0].text, "Hey Siri, Ask Nova");
    EXPECT_EQ(EntryPreview::lines("问Nova", {bot("Alpha")}, "zh-CN"),
              (std::vector<L>{{true, "嘿 Siri，问 Nova"}, {false, "Alpha。想问什么？"}}));
    // Ten bots: the menu names the first nine.
    std::vector<EntryChoice> ten;
    // The names run from BotA to BotJ, so BotI is the ninth and BotJ the tenth.
    for (int i = 0; i < 10; ++i)
        ten.push_back(bot("Bot" + std::string(1, static_cast<char>('A' + i))));
    const auto lines = EntryPreview::lines("Ask Nova", ten, "en-US");
    // This must stop the test on a wrong size, because lines[1] is read next.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].text.find("9 BotI."), std::string::npos) << lines[1].text;
    EXPECT_EQ(lines[1].text.find("BotJ"), std::string::npos);
    // The cut to nine belongs to the preview; the menu text itself still lists all ten.
    EXPECT_NE(ChooserText::of(ReplyLang::en).menu(ten).find("10 BotJ."), std::string::npos);
}

} // namespace
} // namespace velmora

// Long utterances are turned away before the distances and the romanisation, which cost time in
// their length (the romanisation quadratic); that must decide exactly as the full comparison does.
namespace velmora {
namespace {

// Finds the nearest entry the slow way: it measures each non-empty candidate in full, keeps the
// best one per entry and ranks the entries. The winner must be within its allowance, a quarter of
// its length rounded down, and two edits ahead of the next entry. For "alpa" against "alpha" and
// "beta" the distances are 1 and 3; 5 / 4 = 1 allows the first and 3 >= 1 + 2 holds, so the result
// is 0.
std::optional<std::size_t> referenceClosest(const std::string& text, const std::vector<std::vector<std::string>>& names)
{
    auto scalars = [](const std::string& s) {
        std::u32string out;
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
        // moveIndex32 steps over a surrogate pair as a whole, so an emoji adds one element and
        // lengths are counted in scalars.
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
            out += static_cast<char32_t>(u.char32At(i));
        return out;
    };
    struct Best {
        std::size_t index, distance;
        bool ok;
    };
    // Entries without a usable candidate never get in here, so they cannot act as runner-up
    // either. Positions therefore differ from those in names, and each element carries its own
    // index.
    std::vector<Best> taking;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::optional<Best> best;
        for (const std::string& candidate : names[i]) {
            if (candidate.empty())
                continue;
            const std::u32string c = scalars(candidate);
            const std::size_t d = Chooser::editDistance(scalars(text), c);
            // The strict comparison keeps the first of several equally near candidates, and ok is
            // settled by that one's length. With <=, a later and longer candidate could turn a
            // refusal into a match.
            if (!best || d < best->distance)
                best = Best{i, d, c.size() / 4 >= d};
        }
        if (best)
            taking.push_back(*best);
    }
    std::stable_sort(taking.begin(), taking.end(), [](const Best& x, const Best& y) { return x.distance < y.distance; });
    // Only the nearest entry is asked whether it is allowed. If it is not, nothing is returned,
    // even when a farther entry with a longer name would be within its own allowance.
    if (taking.empty() || !taking[0].ok)
        return std::nullopt;
    // With distances 1 and 2 the test reads 2 >= 3 and fails, so a near tie is refused just like a
    // tie.
    if (taking.size() == 1 || taking[1].distance >= taking[0].distance + 2)
        return taking[0].index;
    return std::nullopt;
}

// Romanises Han characters, splits off the tone marks, removes them and recomposes the rest: 小明
// becomes "xiao ming". Syllables come out with spaces between them, so callers normalise the
// result again.
std::string pinyin(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // The transliterator is created on the first call and kept, so the thousands of later calls
    // skip that cost and leave status untouched.
    static const std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    t->transliterate(u);
    std::string out;
    u.toUTF8String(out);
    // A text made up of combining marks alone would come out empty; it is returned unchanged
    // instead.
    return u.isEmpty() ? text : out;
}

// The whole decision, every step on the whole utterance.
Match referenceMatch(const std::string& text, const std::vector<EntryChoice>& choices, ReplyLang lang)
{
    const std::string t = Chooser::norm(text);
    if (t.empty() || choices.empty())
        return Match::none();
    std::vector<std::vector<std::string>> names;
    for (std::size_t i = 0; i < choices.size(); ++i)
        names.push_back(Chooser::matchableNames(choices, i, lang));
    // Exact names can go first because matchableNames has left out those that read as a number or
    // a reserved word, such as "Nummer 4" in German, so they cannot hide a menu number.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::find(names[i].begin(), names[i].end(), t) != names[i].end())
            return Match::exact(i);
    // A recognised number settles the matter, even one beyond the menu. Numbers start at 1 and
    // indexes at 0, hence the subtraction.
    if (const auto n = Chooser::number(text, lang))
        return static_cast<std::size_t>(*n) <= choices.size() ? Match::exact(static_cast<std::size_t>(*n) - 1)
                                                               : Match::none();
    if (Chooser::reserved(lang).contains(t))
        return Match::none();
    // Near matches look at all non-blank names, also the shared and reserved ones missing from
    // names. They have to compete, or an utterance close to such a name could go to a different
    // bot; pick then turns a win of theirs into nothing.
    std::vector<std::vector<std::string>> candidates;
    for (const EntryChoice& c : choices) {
        std::vector<std::string> list;
        for (const std::string& n : c.aliases)
            if (!Chooser::norm(n).empty())
                list.push_back(Chooser::norm(n));
        // The name goes before the aliases, because among equally near candidates the first one
        // sets the allowance.
        if (!Chooser::norm(c.name).empty())
            list.insert(list.begin(), Chooser::norm(c.name));
        candidates.push_back(std::move(list));
    }
    const auto pick = [&](std::optional<std::size_t> i) {
        return i && !names[*i].empty() ? Match::fuzzy(*i) : Match::none();
    };
    // A winner ends the search even if pick turns it into nothing; pinyin is tried only when no
    // entry won.
    if (const auto i = referenceClosest(t, candidates))
        return pick(i);
    if (lang != ReplyLang::zhCN && lang != ReplyLang::zhTW)
        return Match::none();
    // Both sides must be romanised for the distances to mean anything. The lists are changed in
    // place and keep their order, so an index still points to the right bot.
    for (auto& list : candidates)
        for (std::string& candidate : list)
            candidate = Chooser::norm(pinyin(candidate));
    return pick(referenceClosest(Chooser::norm(pinyin(t)), candidates));
}

TEST(ChooserMatch, LongUtterancesDecideAsTheFullComparison)
{
    // Short and long names are mixed so that different allowances occur: 小助手 allows no edit as
    // characters but two as "xiaozhushou", and "Maximilian" allows two. The last menu has no
    // runner-up at all.
    const std::vector<std::vector<EntryChoice>> menus = {
        {bot("小助手"), bot("Nova", {"诺瓦"})},
        {bot("晓明"), bot("Maximilian"), bot("Ada Lovelace", {"ada"})},
        {bot("Kim")},
    };
    // Han characters alike in sound, Latin pieces, combining marks, a jamo pair and spaces.
    const std::vector<std::string> tokens = {"小", "晓", "助", "住", "手", "首", "诺", "瓦", "明", "nova", "max",
                                             "imilian", "ada", "kim", "a", "x", "\u0301", "\u0323", " ", "\u1100\u1161",
                                             "一", "2"};
    // Names and near misses of them, in Han characters and in Latin letters.
    const std::vector<std::string> seeds = {"小助手", "晓助首", "小住", "诺瓦", "糯娃", "nova", "晓明", "小明", "maxmilian",
                                            "maximillian", "adalovelace", "ada lovlace", "kim", "kin", ""};
    std::mt19937 rng(5);
    int fuzzy = 0;
    for (int round = 0; round < 6000; ++round) {
        const auto some = [&](int count) {
            std::string out;
            for (int i = 0; i < count; ++i)
                out += tokens[rng() % tokens.size()];
            return out;
        };
        // Mostly utterance-sized, now and then far longer than any name.
        std::string text = some(static_cast<int>(rng() % 3)) + seeds[rng() % seeds.size()] + some(static_cast<int>(rng() % 3));
        // Every tenth round appends 20 to 79 tokens, enough to go well past the names, where the
        // real match may stop early and the reference does not.
        if (round % 10 == 0)
            text += some(20 + static_cast<int>(rng() % 60));
        const auto& menu = menus[rng() % menus.size()];
        // Chinese goes through the pinyin attempt and English ends before it, so both ways out of
        // the decision are compared.
        for (ReplyLang lang : {ReplyLang::zhCN, ReplyLang::en}) {
            const Match got = Chooser::match(text, menu, lang);
            const Match want = referenceMatch(text, menu, lang);
            ASSERT_TRUE(got == want) << ::testing::PrintToString(text) << " in " << code(lang) << ": got "
                                     << static_cast<int>(got.kind) << "/" << got.index << ", want "
                                     << static_cast<int>(want.kind) << "/" << want.index;
            fuzzy += want.kind == Match::Kind::fuzzy;
        }
    }
    // Near matches of both kinds occur, not only refusals.
    EXPECT_GT(fuzzy, 100) << fuzzy;
}

TEST(ChooserClosest, TextsOutOfReachAreNearNothing)
{
    using Names = std::vector<std::vector<std::string>>;
    // "abcdefgh" reaches 10 scalars: 10 is still compared (two insertions), 11 is not.
    EXPECT_EQ(Chooser::closest("abcdefghxx", Names{{"abcdefgh"}}), 0u);
    EXPECT_EQ(Chooser::closest("abcdefghxxx", Names{{"abcdefgh"}}), std::nullopt);
    EXPECT_EQ(Chooser::closest(std::string(1'000'000, 'a'), Names{{"aaaaaaaa"}}), std::nullopt);
    // The utterance ends in a real bot name, which must not help: names are compared with the
    // whole text and not searched for inside it.
    EXPECT_EQ(Chooser::match(std::string(300'000, 'a') + "小助手", {bot("小助手"), bot("Nova")}, ReplyLang::zhCN),
              Match::none());
}

} // namespace
} // namespace velmora
