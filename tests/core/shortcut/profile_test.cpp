/*
 * Checks how a spoken name for a Shortcut is judged, chosen and put into text. Profile::problems
 * reports what is wrong with one phrase in one language, and Profile::make uses a typed, kept or
 * suggested name and returns it with its problems, prompt and alternatives. The expected values
 * are exact texts and ordered lists, so a changed wording or order fails here. Each test builds
 * its own input and shares only the codes() helper.
 */
#include "core/shortcut/profile.hpp"

#include <gtest/gtest.h>

#include "core/shortcut/shortcut_maker.hpp"

namespace velmora {
namespace {

using Code = PhraseProblem::Code;

// Keeps order and repeats, so comparing the result also catches a check that reports twice or out
// of turn.
std::vector<Code> codes(const std::vector<PhraseProblem>& problems)
{
    std::vector<Code> out;
    for (const auto& p : problems)
        out.push_back(p.code);
    return out;
}

TEST(ShortcutMaker, SafeFileName)
{
    // The order of the steps shows in the results. Forbidden characters become "_" one for one,
    // then a leading run of dots and spaces becomes a single "_", and trailing spaces go after
    // that. So three spaces give "_" rather than the fallback name, which is left for empty input.
    // Trailing dots stay. The NUL case passes its length, 5, because a plain literal would end at
    // the NUL.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a/b:c", "a_b_c"},
        {"a\\b", "a_b"},
        {"tab\there\x7F", "tab_here_"},
        {std::string("nul\0x", 5), "nul_x"},
        {"...hidden", "_hidden"},
        {". .x", "_x"},
        {"\xE3\x80\x80\xC2\xA0name", "_name"}, // ideographic and no-break space lead
        {" \tname", "__name"},                 // the tab is already "_" when the lead is replaced
        {"   ", "_"},
        {"", "Velmora"},
        {"name   ", "name"},
        {"name\xC2\xA0\xEF\xBB\xBF", "name"},
        {"a.b.", "a.b."},
        {std::string(70, 'x'), std::string(60, 'x')},
        {[] {
             // 61 two-byte letters are 122 bytes and come back as 60 letters, 120 bytes: the limit
             // does not count bytes, and the cut never splits this letter.
             std::string s;
             for (int i = 0; i < 61; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 60; ++i)
                 s += "\xC3\xA9";
             return s;
         }()},
        {"\xF0\x9F\x98\x80 ok", "\xF0\x9F\x98\x80 ok"},
        {"bad\xFE", "bad\xEF\xBF\xBD"},
    };
    // PrintToString escapes control characters, so a failing input can be told apart in the log.
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutMaker::safeFileName(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Profile, ProblemMessagesAndBlocking)
{
    // The English row is used for each phrase of this test but the Chinese one. The empty list
    // passed with it means that no other Shortcut's name can clash.
    const PhraseRow& en = PhraseRow::of(ReplyLang::en);
    const auto wrong = Profile::problems("Nova 2", en, {});
    ASSERT_EQ(codes(wrong), std::vector<Code>{Code::wrongScript});
    EXPECT_EQ(wrong[0].message, "Siri in this language may not hear \"Nova 2\" (other scripts, digits or symbols), so "
                                "saying it may not start the Shortcut. Tapping it always works.");
    EXPECT_FALSE(wrong[0].blocking);

    // The match ignores case, and the message quotes the start as "ask", not as it was typed.
    const auto bad = Profile::problems("Ask  Nova", en, {});
    ASSERT_EQ(codes(bad), std::vector<Code>{Code::badStart});
    EXPECT_EQ(bad[0].message,
              "A phrase starting with \"ask\" may be taken by Siri as its own command. If Siri does that, pick another.");

    // This start has a code of its own, apart from badStart, since the message tells of a web
    // search rather than a Siri command.
    const auto search = Profile::problems("问问题", PhraseRow::of(ReplyLang::zhCN), {});
    ASSERT_EQ(codes(search), std::vector<Code>{Code::searchStart});
    EXPECT_EQ(search[0].message, "On a Chinese HomePod, Siri took a phrase starting with \"问\" as a web search, so saying "
                                 "it will likely fail. Tapping it always works. Pick another if you can.");
    EXPECT_FALSE(search[0].blocking);

    // The leading dot trips two checks, one that only warns and one that blocks. The script
    // problem comes first, so the blocking one is at index 1.
    const auto unsafe = Profile::problems(".Nova", en, {});
    ASSERT_EQ(codes(unsafe), (std::vector<Code>{Code::wrongScript, Code::unsafeChars}));
    EXPECT_EQ(unsafe[1].message, "iOS would change \".Nova\" when it imports the Shortcut. Leave out / \\ : and control "
                                 "characters, and don't start with a dot.");
    EXPECT_TRUE(unsafe[1].blocking);

    // Two of the three names match once case and outer spaces, the no-break space included, are
    // set aside. Still only one problem is reported, and it quotes the phrase as given.
    const auto inUse = Profile::problems("Nova", en, {"Other", " NOVA\xC2\xA0", "nova"});
    ASSERT_EQ(codes(inUse), std::vector<Code>{Code::inUse});
    EXPECT_EQ(inUse[0].message, "Another of your Velmora Shortcuts already uses \"Nova\". Siri can't tell them apart.");
    EXPECT_TRUE(inUse[0].blocking);

    // All four checks at once, each at most once, in check order.
    EXPECT_EQ(codes(Profile::problems("ask 1:", en, {"ASK  1:"})),
              (std::vector<Code>{Code::wrongScript, Code::badStart, Code::unsafeChars, Code::inUse}));
    // An empty phrase counts as unsafe, which blocks it, and gives no script problem beside that.
    EXPECT_EQ(codes(Profile::problems("", en, {})), std::vector<Code>{Code::unsafeChars});
    EXPECT_EQ(text(Code::wrongScript), "wrong-script");
    EXPECT_EQ(text(Code::badStart), "bad-start");
    EXPECT_EQ(text(Code::searchStart), "search-start");
    EXPECT_EQ(text(Code::unsafeChars), "unsafe-chars");
    EXPECT_EQ(text(Code::inUse), "in-use");
}

TEST(Profile, BadStartsAndScripts)
{
    // Where words are spaced, a start must end at a word's edge: "ask" alone is caught but "Asker"
    // is not, and "o que foi" is caught but "o quero" is not. Chinese and Japanese have no such
    // edge, so "查天气" is caught by how it begins. Latin names pass in Russian and Japanese, but a
    // space between two Chinese words is a script problem. The Spanish case writes its accent as a
    // separate combining mark and must match all the same.
    const struct {
        ReplyLang lang;
        std::string_view phrase;
        std::vector<Code> problems;
    } cases[] = {
        {ReplyLang::en, "Asker", {}},
        {ReplyLang::en, "ask", {Code::badStart}},
        {ReplyLang::en, "ASK Nova", {Code::badStart}},
        {ReplyLang::en, "Vare Zid", {}},
        {ReplyLang::en, "vare zid 2", {Code::wrongScript}},
        {ReplyLang::en, "O'Brien-Smith", {}},
        {ReplyLang::ptBR, "o que foi", {Code::badStart}},
        {ReplyLang::ptBR, "o quero", {}},
        {ReplyLang::es, "Pregu\xCC\x81ntale algo", {Code::badStart}}, // decomposed accent
        {ReplyLang::fr, "l\u2019intendant", {}},
        {ReplyLang::ru, "мой Vare Zid", {}},
        {ReplyLang::ru, "Vare Zid", {}},
        {ReplyLang::ja, "Vare Zid", {}},
        {ReplyLang::ja, "うちの Vare Zid", {}},
        {ReplyLang::ja, "何でも屋", {Code::badStart}},
        {ReplyLang::ko, "집 비서", {}},
        {ReplyLang::zhCN, "问", {Code::searchStart}},
        {ReplyLang::zhCN, "查天气", {Code::badStart}},
        {ReplyLang::zhCN, "家庭助手", {}},
        {ReplyLang::zhCN, "家庭 助手", {Code::wrongScript}},
        {ReplyLang::zhTW, "問問", {Code::searchStart}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codes(Profile::problems(c.phrase, PhraseRow::of(c.lang), {})), c.problems)
            << code(c.lang) << " " << c.phrase;
}

TEST(Profile, SoundsLikeApp)
{
    // Case, spaces (no-break ones too) and hyphens are ignored, and then the whole phrase has to
    // match. An underscore is not ignored, and one extra letter is enough to differ.
    for (std::string_view yes : {"Velmora", "vel mora", "Vel-Mora", " VEL\xC2\xA0-- MORA "})
        EXPECT_TRUE(Profile::soundsLikeApp(yes)) << yes;
    for (std::string_view no : {"Velmoras", "Vel_mora", "", "mora vel"})
        EXPECT_FALSE(Profile::soundsLikeApp(no)) << no;
}

// One call of Profile::make and its expected result. Designated initializers must follow the order
// of these fields, so a new field has to go where the cases can still name it in order. A field
// left out keeps its default, so a case without expectProblems demands that there are none.
struct ProfileCase {
    std::string_view label;
    std::string bot;
    std::string siri = "en-US";
    // A typed name, used with its outer spaces removed even when it has a blocking problem; the
    // problems are then reported beside it.
    std::optional<std::string> name;
    // A name to hold on to when none is typed. A warning does not cost it its place, but a
    // blocking problem does.
    std::optional<std::string> keep;
    // Names of other Shortcuts, compared without regard to case or spacing.
    std::vector<std::string> taken;
    std::string expectName;
    std::string expectPrompt;
    // The candidates that remain, in order, without the chosen name and without those that have
    // problems.
    std::vector<std::string> expectAlternatives;
    std::vector<Code> expectProblems;
};

TEST(Profile, MakeChoosesNamePromptAndAlternatives)
{
    // In English the candidates are the three product names and then the bot's own, so with "vare
    // zid" taken the name moves on to "My Vare Zid" and two products and "Ada" are left. If every
    // candidate is taken, the first product is used anyway and carries inUse. The prompt leaves
    // the name out when there is no bot name or when the phrase itself has a problem. A clash with
    // another Shortcut does not count there, so "Ada" stays in the prompt although it is taken.
    const ProfileCase cases[] = {
        {.label = "first product, bot name last",
         .bot = "Ada",
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask Vare Zid?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid", "Ada"}},
        {.label = "a taken product is skipped whatever its case or spacing",
         .bot = "  Ada\xEF\xBB\xBF",
         .taken = {"vare  zid"},
         .expectName = "My Vare Zid",
         .expectPrompt = "What would you like to ask My Vare Zid?",
         .expectAlternatives = {"Our Vare Zid", "Ada"}},
        {.label = "entry: no bot name, no prompt with a name",
         .bot = "",
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid"}},
        {.label = "the app's own name is never offered",
         .bot = "Vel-Mora",
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask Vare Zid?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid"}},
        {.label = "a bot name equal to a product is offered once",
         .bot = "Vare Zid",
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask Vare Zid?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid"}},
        {.label = "repeats are told by exact text, not by case",
         .bot = "my vare zid",
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask Vare Zid?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid", "my vare zid"}},
        {.label = "a bot name with problems is no candidate",
         .bot = "R2-D2",
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask Vare Zid?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid"}},
        {.label = "typed name with a bad start is used as typed",
         .bot = "Ada",
         .name = " Ask Ada ",
         .expectName = "Ask Ada",
         .expectPrompt = "What would you like to ask?",
         .expectAlternatives = {"Vare Zid", "My Vare Zid", "Our Vare Zid", "Ada"},
         .expectProblems = {Code::badStart}},
        {.label = "typed name taken",
         .bot = "Ada",
         .name = "Ada",
         .taken = {"ADA"},
         .expectName = "Ada",
         .expectPrompt = "What would you like to ask Ada?", // the prompt ignores other Shortcuts
         .expectAlternatives = {"Vare Zid", "My Vare Zid", "Our Vare Zid"},
         .expectProblems = {Code::inUse}},
        {.label = "typed name with a colon",
         .bot = "Ada",
         .name = "Ada:2",
         .expectName = "Ada:2",
         .expectPrompt = "What would you like to ask?",
         .expectAlternatives = {"Vare Zid", "My Vare Zid", "Our Vare Zid", "Ada"},
         .expectProblems = {Code::wrongScript, Code::unsafeChars}},
        {.label = "kept name with a warning only",
         .bot = "Ada",
         .keep = "Ask Nova",
         .expectName = "Ask Nova",
         .expectPrompt = "What would you like to ask?",
         .expectAlternatives = {"Vare Zid", "My Vare Zid", "Our Vare Zid", "Ada"},
         .expectProblems = {Code::badStart}},
        {.label = "kept name in use is dropped",
         .bot = "Ada",
         .keep = "Nova",
         .taken = {"nova"},
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask Vare Zid?",
         .expectAlternatives = {"My Vare Zid", "Our Vare Zid", "Ada"}},
        {.label = "typed name wins over the kept one",
         .bot = "Ada",
         .name = "Butler",
         .keep = "Nova",
         .expectName = "Butler",
         .expectPrompt = "What would you like to ask Butler?",
         .expectAlternatives = {"Vare Zid", "My Vare Zid", "Our Vare Zid", "Ada"}},
        {.label = "every candidate taken: the first product anyway",
         .bot = "",
         .taken = {"Vare Zid", "My Vare Zid", "Our Vare Zid"},
         .expectName = "Vare Zid",
         .expectPrompt = "What would you like to ask?",
         .expectAlternatives = {},
         .expectProblems = {Code::inUse}},
        {.label = "Chinese prompt spaced around Latin letters",
         .bot = "Ada",
         .siri = "zh-CN",
         .expectName = "Vare Zid",
         .expectPrompt = "想问 Vare Zid 什么？",
         .expectAlternatives = {"我的 Vare Zid", "家庭助手", "我家助手"}},
        {.label = "typed Chinese name with a search start",
         .bot = "Ada",
         .siri = "zh-CN",
         .name = "问小助手",
         .expectName = "问小助手",
         .expectPrompt = "想问什么？",
         .expectAlternatives = {"Vare Zid", "我的 Vare Zid", "家庭助手", "我家助手"},
         .expectProblems = {Code::searchStart}},
        {.label = "Russian bot name",
         .bot = "Нова",
         .siri = "ru-RU",
         .name = "Нова",
         .expectName = "Нова",
         .expectPrompt = "Нова слушает. Что вы хотите спросить?",
         .expectAlternatives = {"Vare Zid", "мой Vare Zid", "домовой", "дворецкий"}},
        {.label = "Japanese product name",
         .bot = "Ada",
         .siri = "ja-JP",
         .name = "Vare Zid",
         .expectName = "Vare Zid",
         .expectPrompt = "Vare Zidに何を聞きますか？",
         .expectAlternatives = {"うちの Vare Zid", "うち助手", "家事助手"}},
    };
    for (const ProfileCase& c : cases) {
        // The checks below carry no label of their own, so the trace names the failing case.
        SCOPED_TRACE(std::string(c.label));
        const ShortcutProfile p = Profile::make(c.bot, c.siri, "en", c.name, c.keep, c.taken);
        EXPECT_EQ(p.name, c.expectName);
        EXPECT_EQ(p.prompt, c.expectPrompt);
        EXPECT_EQ(p.alternatives, c.expectAlternatives);
        EXPECT_EQ(codes(p.problems), c.expectProblems);
        // Both language tags follow the Siri language. The phone language is "en" in every case,
        // even the Chinese, Russian and Japanese ones, and must not show up here.
        EXPECT_EQ(p.siriLang, c.siri);
        EXPECT_EQ(p.speakLang, c.siri);
    }
}

TEST(Profile, MakeFillsLanguagesAndSpecialNames)
{
    // The two tags differ in form: the reply language comes from the Siri tag and the phone
    // language from the other.
    const ShortcutProfile p = Profile::make("Ada", "zh-TW", "zh-Hant", std::nullopt, std::nullopt, {});
    EXPECT_EQ(p.replyLang, ReplyLang::zhTW);
    EXPECT_EQ(p.phoneLang, Lang::zhHant);
    EXPECT_EQ(p.probeName, "居家等待測試");
    EXPECT_EQ(p.labName, "居家實驗");
    EXPECT_EQ(Profile::entry("de-DE", "de", std::nullopt, std::nullopt, {}).prompt, "Was möchtest du fragen?");
    // Compares whole profiles: entry is the same as make with a blank bot name, and a name of only
    // spaces and tabs counts as blank.
    EXPECT_EQ(Profile::entry("de-DE", "de", std::nullopt, std::nullopt, {}),
              Profile::make(" \t", "de-DE", "de", std::nullopt, std::nullopt, {}));
}

TEST(Profile, MakeRefusals)
{
    // 58 letters and one emoji make 60 UTF-16 units but 62 bytes, so this name is just within the
    // limit and a count of bytes would refuse it.
    std::string units60(58, 'a');
    units60 += "\xF0\x9F\x98\x80"; // two UTF-16 units
    EXPECT_EQ(Profile::make("Ada", "en-US", "en", units60, std::nullopt, {}).name, units60);
    // 31 emoji are only 31 characters but 62 UTF-16 units, so this name must be refused.
    std::string emoji31;
    for (int i = 0; i < 31; ++i)
        emoji31 += "\xF0\x9F\x98\x80";

    // A Siri language has to match a supported tag in full: neither a bare "en" nor another region
    // falls back to "en-US". A name that is empty, or blank once trimmed, is refused, unlike
    // nullopt, which asks for a suggestion.
    const struct {
        std::string siri;
        std::string phone;
        std::optional<std::string> name;
        std::string message;
    } cases[] = {
        {"en-GB", "en", std::nullopt, "unsupported Siri language: en-GB"},
        {"en", "en", std::nullopt, "unsupported Siri language: en"},
        {"pt-BR", "pt", std::nullopt, "unsupported iPhone language: pt"},
        {"en-US", "", std::nullopt, "unsupported iPhone language: "},
        {"en-US", "en", std::string(61, 'a'), "Shortcut name must be 1-60 characters"},
        {"en-US", "en", emoji31, "Shortcut name must be 1-60 characters"},
        {"en-US", "en", " \xC2\xA0\t", "Shortcut name must be 1-60 characters"},
        {"en-US", "en", "", "Shortcut name must be 1-60 characters"},
    };
    for (const auto& c : cases) {
        try {
            Profile::make("Ada", c.siri, c.phone, c.name, std::nullopt, {});
            // Reached only if make did not throw. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "made: " << c.message;
        } catch (const Profile::ProfileError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(Profile, StepsFollowThePhoneLanguage)
{
    // The Siri and phone languages differ on purpose: the steps must come out in Traditional
    // Chinese, as the phone is set, though Siri speaks Simplified.
    const ShortcutProfile p = Profile::make("Ada", "zh-CN", "zh-Hant", std::nullopt, std::nullopt, {});
    const auto steps = p.steps("mac.local");
    EXPECT_NE(steps[4].find("「嘿 Siri，Vare Zid」"), std::string::npos) << steps[4];
    EXPECT_EQ(steps, Profile::phoneSteps(Lang::zhHant, "Vare Zid", "mac.local"));
    EXPECT_EQ(steps[1], "在「捷徑」App 中點一下「Vare Zid」執行一次，並允許它連接 mac.local。");

    // The second argument takes the place of the profile's own name, so the steps say "Nova" and
    // not "Vare Zid".
    const auto other = Profile::make("Ada", "en-US", "en", std::nullopt, std::nullopt, {}).steps("studio", "Nova");
    EXPECT_EQ(other[1], "In the Shortcuts app, run \"Nova\" once by tapping it, and allow it to connect to studio.");
    EXPECT_EQ(other[4], "Test on the iPhone first, with its Siri set to the same language as the HomePod's: \"Hey "
                        "Siri, Nova\". A new name can take minutes to a day to work on HomePod.");
    // The first step depends on neither name nor host, so placeholders give the same text.
    EXPECT_EQ(other[0], Profile::phoneSteps(Lang::en, "x", "y")[0]);
}

TEST(Profile, TakenPhrases)
{
    const auto token = [](std::string id, std::string label, TokenState state) {
        TokenInfo t;
        t.id = std::move(id);
        t.label = std::move(label);
        t.state = state;
        return t;
    };
    // "One" appears twice under different ids, and only "b" is retired.
    const std::vector<TokenInfo> tokens{
        token("a", "One", TokenState::pending),  token("b", "Two", TokenState::retired),
        token("c", "One", TokenState::active),   token("d", "Three", TokenState::active),
        token("e", "Four", TokenState::pending), token("f", "Five", TokenState::pending),
    };
    // "d" is left out by both arguments and "e" by the list, while "b" is left out for being
    // retired. That leaves a, c and f: pending tokens count like active ones, order is kept and
    // the repeated label stays.
    EXPECT_EQ(Profile::takenPhrases(tokens, std::string("d"), {"d", "e"}),
              (std::vector<std::string>{"One", "One", "Five"}));
    EXPECT_EQ(Profile::takenPhrases(tokens, std::nullopt, {}),
              (std::vector<std::string>{"One", "One", "Three", "Four", "Five"}));
}

} // namespace
} // namespace velmora
