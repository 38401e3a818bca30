/*
 * Checks the functions that turn a token and a snapshot into a row's details, status, menu,
 * drafts, revoke texts and date. They are called directly, with no model or host. world() and
 * token() give a matching pair: an accepted key, a known bot and the same gateway address. The
 * table tests change that pair case by case, and print the name of the case that fails.
 */
#include <gtest/gtest.h>

#include "ui/l10n.hpp"
#include "ui/pages/shortcut_row_rules.hpp"

namespace velmora {
namespace {

// Many expectations below are literal English sentences, so rewording the English resources means
// changing them here too.
Tr english()
{
    return L10n::load(Lang::en, VELMORA_TEST_RESOURCES);
}

// Two bots, an accepted key and the gateway at kitchen-pc.local:8765.
Snapshot world()
{
    Snapshot s;
    s.bots = {BotView{"velmora", "velmora", "101"}, BotView{"kitchen", "Kitchen", "202"}};
    s.credential = CredentialView{CredentialSource::saved, AcceptedState::ok};
    // The snapshot holds a full URL while a token's builtFor holds host and port alone, so the
    // status has to compare without the scheme.
    s.gatewayURL = "http://kitchen-pc.local:8765";
    return s;
}

// With world() this token has the status working. Its language and kind stay at their defaults,
// which the details show as "English" and as no kind at all.
TokenView token(std::vector<std::string> bots = {"velmora"})
{
    TokenView t;
    t.id = "a1b2c3d4e5f6";
    t.label = "Ask velmora";
    t.bots = std::move(bots);
    t.mode = ShortcutMode::single;
    t.state = TokenState::active;
    t.builtFor = "kitchen-pc.local:8765";
    return t;
}

// The parts come in a fixed order: bots, language, kind, mode, account note. A part with nothing
// to say drops out together with its separator, so a token without bots starts with the language.
TEST(ShortcutRow, DetailsNameTheBotsTheLanguageAndTheKinds)
{
    const Tr T = english();
    struct Case {
        const char* what;
        TokenView token;
        std::string details;
    };
    // Each case gets its own copy of the base token, so a change in one cannot leak into the next.
    const auto with = [](auto change) {
        TokenView t = token();
        change(t);
        return t;
    };
    // Bot keys are looked up in world(): "kitchen" is shown as "Kitchen", while "hall" is not
    // there and stays as its key.
    const Case cases[] = {
        {"one bot", token(), "velmora \u00B7 English"},
        {"bots in the token's order", token({"kitchen", "velmora"}), "Kitchen, velmora \u00B7 English"},
        {"no bots: the language first", token({}), "English"},
        {"a removed bot shows its key", token({"hall", "kitchen"}), "hall, Kitchen \u00B7 English"},
        {"the Siri language's own name", with([](TokenView& t) { t.siriLang = "de-DE"; }), "velmora \u00B7 Deutsch"},
        {"an unlisted locale reads as English", with([](TokenView& t) { t.siriLang = "xx-YY"; }),
         "velmora \u00B7 English"},
        {"no locale reads as English", with([](TokenView& t) { t.siriLang = ""; }), "velmora \u00B7 English"},
        {"probe", with([](TokenView& t) { t.kind = TokenKind::probe; }), "velmora \u00B7 English \u00B7 Probe"},
        {"lab in conversation", with([](TokenView& t) {
             // Kind and mode are separate parts, and the kind comes first.
             t.kind = TokenKind::lab;
             t.mode = ShortcutMode::conversation;
         }),
         "velmora \u00B7 English \u00B7 Lab \u00B7 Conversation"},
        {"entry", with([](TokenView& t) { t.mode = ShortcutMode::entry; }),
         "velmora \u00B7 English \u00B7 Several bots"},
        {"earlier version",
         with([](TokenView& t) { t.mode = ShortcutMode::legacy; }), "velmora \u00B7 English \u00B7 Earlier version"},
        {"no mode", with([](TokenView& t) { t.mode.reset(); }), "velmora \u00B7 English"},
        {"another account, last", with([](TokenView& t) {
             // Set before the mode here, but written after it.
             t.otherAccount = true;
             t.mode = ShortcutMode::conversation;
         }),
         "velmora \u00B7 English \u00B7 Conversation \u00B7 Made for another Vare\u00A0Zid account."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutRowRules::details(c.token, world(), T), c.details) << c.what;
}

// The order is retired, needsUpdate, notUsedYet, needsKey, working. A token built for another
// address therefore reads needsUpdate even with no key, and a pending one without a key reads
// notUsedYet, not needsKey.
TEST(ShortcutRow, StatusTakesTheFirstThatApplies)
{
    struct Case {
        const char* what;
        TokenState state;
        // Empty when the address it was built for is not known. That is no mismatch, so the status
        // moves on to the next check.
        std::optional<std::string> builtFor;
        // Empty means no credential at all, which differs from one that was rejected; an active
        // token needs a key in both cases.
        std::optional<AcceptedState> key;
        ShortcutStatus status;
    };
    const Case cases[] = {
        {"active with an accepted key", TokenState::active, "kitchen-pc.local:8765", AcceptedState::ok,
         ShortcutStatus::working},
        {"an unchecked key counts as usable", TokenState::active, "kitchen-pc.local:8765", AcceptedState::unchecked,
         ShortcutStatus::working},
        {"no file built-for: nothing to update", TokenState::active, std::nullopt, AcceptedState::ok,
         ShortcutStatus::working},
        {"active without a key", TokenState::active, "kitchen-pc.local:8765", std::nullopt, ShortcutStatus::needsKey},
        {"active with a rejected key", TokenState::active, "kitchen-pc.local:8765", AcceptedState::rejected,
         ShortcutStatus::needsKey},
        {"pending", TokenState::pending, "kitchen-pc.local:8765", std::nullopt, ShortcutStatus::notUsedYet},
        {"built for another address, before the key", TokenState::active, "old-pc.local:8765", std::nullopt,
         ShortcutStatus::needsUpdate},
        {"built for another port, pending", TokenState::pending, "kitchen-pc.local:9000", AcceptedState::ok,
         ShortcutStatus::needsUpdate},
        {"retired before all", TokenState::retired, "old-pc.local:8765", AcceptedState::ok, ShortcutStatus::retired},
    };
    for (const Case& c : cases) {
        Snapshot s = world();
        // world() comes with an accepted key. Without this reset the cases with no key would run
        // with that one and read as working.
        s.credential.reset();
        if (c.key)
            s.credential = CredentialView{CredentialSource::saved, *c.key};
        TokenView t = token();
        t.state = c.state;
        t.builtFor = c.builtFor;
        EXPECT_EQ(ShortcutRowRules::status(t, s), c.status) << c.what;
    }
    // The row presenter hands out these names as its status, so they must stay stable for whoever
    // compares them.
    EXPECT_EQ(ShortcutRowRules::statusName(ShortcutStatus::needsUpdate), "needsUpdate");
}

// Both drafts replace the token by its id and take the first of its bots. The language draft keeps
// the mode as it is. The conversation draft flips it: single or no mode gives true, conversation
// gives false.
TEST(ShortcutRow, MenuAndDraftsFollowTheKindAndMode)
{
    struct Case {
        const char* what;
        TokenKind kind;
        std::optional<ShortcutMode> mode;
        std::vector<std::string> bots;
        ShortcutRowRules::Menu menu;
        // An entry token's language draft names no bot and keeps the entry flag. A token without
        // bots gives an empty string instead, so the two cases stay distinct.
        ShortcutDraft language;
        ShortcutDraft conversation;
    };
    const std::string id = "a1b2c3d4e5f6";
    // The probe and lab rows leave their drafts empty because neither menu item is offered there,
    // and the loop compares a draft only when its item is.
    const Case cases[] = {
        {"single", TokenKind::ask, ShortcutMode::single, {"kitchen", "velmora"}, {true, true, false, false},
         {"kitchen", id, false, "de-DE", false}, {"kitchen", id, false, "de-DE", true}},
        {"no mode switches conversation on", TokenKind::ask, std::nullopt, {"velmora"}, {true, true, false, false},
         {"velmora", id, false, "de-DE", false}, {"velmora", id, false, "de-DE", true}},
        {"conversation", TokenKind::ask, ShortcutMode::conversation, {"velmora"}, {true, true, true, false},
         {"velmora", id, false, "de-DE", true}, {"velmora", id, false, "de-DE", false}},
        {"no bots: an empty bot", TokenKind::ask, ShortcutMode::single, {}, {true, true, false, false},
         {"", id, false, "de-DE", false}, {"", id, false, "de-DE", true}},
        {"entry: no bot in the draft", TokenKind::ask, ShortcutMode::entry, {"kitchen", "velmora"},
         {true, false, false, true}, {std::nullopt, id, true, "de-DE", false}, {"kitchen", id, false, "de-DE", true}},
        {"probe", TokenKind::probe, ShortcutMode::single, {"velmora"}, {false, false, false, false}, {}, {}},
        {"lab entry still edits its bots", TokenKind::lab, ShortcutMode::entry, {"velmora"},
         {false, false, false, true}, {}, {}},
    };
    for (const Case& c : cases) {
        TokenView t = token(c.bots);
        t.kind = c.kind;
        t.mode = c.mode;
        // German differs from the base token's language, so the drafts show that the token's own
        // language is carried over.
        t.siriLang = "de-DE";
        EXPECT_EQ(ShortcutRowRules::menu(t), c.menu) << c.what;
        if (c.menu.changeLanguage)
            EXPECT_EQ(ShortcutRowRules::languageDraft(t), c.language) << c.what;
        if (c.menu.conversation)
            EXPECT_EQ(ShortcutRowRules::conversationDraft(t), c.conversation) << c.what;
    }
}

TEST(ShortcutRow, RevokeConfirmationNamesTheShortcut)
{
    const Tr T = english();
    TokenView t = token();
    // The label goes into a translated sentence. Braces in it must come out as typed, or text
    // chosen by the user would be taken for a placeholder.
    t.label = "Ask {name} now";
    EXPECT_EQ(ShortcutRowRules::revokeTitle(t, T), "Revoke Ask {name} now?") << "a label is never filled in";
    EXPECT_EQ(ShortcutRowRules::revokeMessage(T),
              "The Shortcut stops working at once on every device. Delete the Shortcut on your devices too.");
}

// The two sentences of the revoke alert follow each other as each language writes them: Japanese
// and Chinese put none after their full stop, the others a space.
TEST(ShortcutRow, RevokeMessageJoinsItsSentencesAsTheLanguageWritesThem)
{
    const struct {
        Lang lang;
        std::string message;
    } cases[] = {
        {Lang::en, "The Shortcut stops working at once on every device. Delete the Shortcut on your devices too."},
        {Lang::ko, "모든 기기에서 이 단축어가 즉시 작동을 멈춥니다. 기기에 있는 단축어도 삭제하세요."},
        {Lang::ja, "すべてのデバイスで、このショートカットはすぐに使えなくなります。デバイス上のショートカットも削除してください。"},
        {Lang::zhHans, "这个快捷指令会立即在所有设备上停止工作。也请在你的设备上删除这个快捷指令。"},
        {Lang::zhHant, "這個捷徑會立即在所有裝置上停止運作。也請在你的裝置上刪除這個捷徑。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutRowRules::revokeMessage(L10n::load(c.lang, VELMORA_TEST_RESOURCES)), c.message)
            << code(c.lang);
    // The literals above cover five languages. This loop looks in all of them for a space after an
    // ideographic full stop and for a doubled space.
    for (Lang lang : allLangs) {
        const std::string message = ShortcutRowRules::revokeMessage(L10n::load(lang, VELMORA_TEST_RESOURCES));
        EXPECT_EQ(message.find("\u3002 "), std::string::npos) << code(lang) << ": " << message;
        EXPECT_EQ(message.find("  "), std::string::npos) << code(lang) << ": " << message;
    }

    // A missing sentence leaves no stray space either.
    const Tr en = english();
    // An empty side gives back the other one as it stands, without the joining space.
    EXPECT_EQ(en.sentences("One.", ""), "One.");
    EXPECT_EQ(en.sentences("", "Two."), "Two.");
}

TEST(ShortcutRow, MadeDateIsWrittenInTheInterfaceLanguage)
{
    TokenView t = token();
    // The value is in milliseconds. Noon keeps the date in March in every time zone, so the month
    // check does not depend on where the test runs.
    t.createdAt = 1772366400000.0;  // 1 March 2026, noon UTC
    Tr en = english();
    Tr de = L10n::load(Lang::de, VELMORA_TEST_RESOURCES);
    const std::string inEnglish = ShortcutRowRules::made(t, en);
    // Checking just the year and the start of the month leaves the order and punctuation of the
    // date open.
    EXPECT_NE(inEnglish.find("2026"), std::string::npos) << inEnglish;
    EXPECT_NE(inEnglish.find("Mar"), std::string::npos) << inEnglish;
    // The same token in German must read differently, which shows that the date follows the texts
    // passed in.
    EXPECT_NE(ShortcutRowRules::made(t, de), inEnglish);
}

} // namespace
} // namespace velmora
