/*
 * Checks the plain records the interface is drawn from and the values derived from them. Token
 * records from the store become TokenViews, settings are applied onto a Snapshot with defaults for
 * what is unset or unknown, and the gateway's address and port are worked out from its status and
 * configuration. The tests need no files or loop: they build values in memory and compare them.
 */
#include <gtest/gtest.h>

#include "core/store/settings.hpp"
#include "ui/snapshot.hpp"
#include "view_state_test_util.hpp"

namespace velmora {
namespace {

using test::token;

TEST(Snapshot, RecordsAndTheirDerivedValues)
{
    Snapshot a = test::snapshot(AcceptedState::ok, {"a", "b"},
                                {token("t1", TokenState::retired), token("t2", TokenState::active, {})});
    Snapshot b = a;
    std::swap(b.bots[0], b.bots[1]);
    EXPECT_NE(a, b);  // order matters
    EXPECT_EQ(a.bot("b")->key, "b");
    // An unknown key gives a null pointer, so a caller has to test the result before using it.
    EXPECT_EQ(a.bot("c"), nullptr);
    ASSERT_EQ(a.liveTokens().size(), 1u);
    EXPECT_EQ(a.liveTokens()[0].id, "t2");
    // A token without bots answers with an empty string, not with a failure.
    EXPECT_EQ(a.liveTokens()[0].bot(), "");
    EXPECT_TRUE(test::snapshot(std::nullopt, {}, {token("r", TokenState::retired)}).liveTokens().empty());

    TokenView pending = token("p", TokenState::pending);
    // Two conditions must hold together: the token is still pending and it has been used. Setting
    // usedAt alone turns the answer for the pending token, and the same value on an active token
    // does not.
    EXPECT_FALSE(pending.waitingForAnswer());
    pending.usedAt = 5;
    EXPECT_TRUE(pending.waitingForAnswer());
    TokenView active = token("x", TokenState::active);
    active.usedAt = 5;
    EXPECT_FALSE(active.waitingForAnswer());
}

TEST(Snapshot, TokenViewFromTheStoresRecord)
{
    TokenInfo info;
    info.id = "0123456789ab";
    info.bots = {{"kitchen", "555"}, {"velmora", "1"}};
    info.label = "Ask Kitchen";
    info.state = TokenState::active;
    info.createdAt = 10;
    info.retiredAt = 30;
    const TokenView bare = TokenView::from(info, false, std::nullopt);
    // Only the first half of each pair is kept, and bot() is the first of these keys.
    EXPECT_EQ(bare.bots, (std::vector<std::string>{"kitchen", "velmora"}));
    EXPECT_EQ(bare.bot(), "kitchen");
    // The record has no siriLang yet, so the view fills in en-US; the other optional fields stay
    // unset.
    EXPECT_EQ(bare.siriLang, "en-US");
    EXPECT_EQ(bare.kind, TokenKind::ask);
    EXPECT_FALSE(bare.mode || bare.activatedAt || bare.usedAt || bare.replaces || bare.builtFor);
    EXPECT_FALSE(bare.otherAccount);

    info.siriLang = "de-DE";
    info.kind = TokenKind::probe;
    info.mode = ShortcutMode::entry;
    info.otherAccount = true;
    info.usedAt = 20;
    const TokenView full = TokenView::from(info, true, "studio.local:8787");
    EXPECT_EQ(full.siriLang, "de-DE");
    EXPECT_EQ(full.kind, TokenKind::probe);
    EXPECT_EQ(full.mode, ShortcutMode::entry);
    EXPECT_TRUE(full.otherAccount && full.hasFile);
    EXPECT_EQ(full.builtFor, "studio.local:8787");
    EXPECT_EQ(full.usedAt, 20);
}

TEST(Snapshot, SettingsAndGatewayAddress)
{
    struct Case {
        // usageAsked tells whether a choice was stored at all, and usageCounts what it was: a
        // stored false gives asked true and counts false. Language codes must match exactly, so
        // "pt" falls back to English here although L10n::preferred maps it to Brazilian
        // Portuguese.
        std::optional<std::string> siri;
        std::optional<std::string> phone;
        std::optional<bool> usage;
        std::string siriLang;
        Lang phoneLang;
        bool usageCounts;
        bool usageAsked;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "en-US", Lang::en, false, false},
        {"de-DE", "ja", false, "de-DE", Lang::ja, false, true},
        {"zh-HK", "pt", true, "en-US", Lang::en, true, true},  // codes that name nothing known
        {"zh-TW", "zh-Hant", std::nullopt, "zh-TW", Lang::zhHant, false, false},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.siriLang = c.siri;
        settings.phoneLang = c.phone;
        settings.usageCounts = c.usage;
        Snapshot s;
        s.applySettings(settings);
        EXPECT_EQ(s.siriLang, c.siriLang);
        EXPECT_EQ(s.phoneLang, c.phoneLang);
        EXPECT_EQ(s.usageCounts, c.usageCounts);
        EXPECT_EQ(s.usageAsked, c.usageAsked);
        // Untouched settings leave signing off and the update check on.
        EXPECT_FALSE(s.appleSigning);
        EXPECT_TRUE(s.updateCheck);
    }
    Settings settings;
    settings.appleSigning = true;
    settings.updateCheck = false;
    Snapshot s;
    s.applySettings(settings);
    EXPECT_TRUE(s.appleSigning);
    EXPECT_FALSE(s.updateCheck);

    EXPECT_EQ(Snapshot::gatewayAddress("studio", 8787), "http://studio.local:8787");
    GatewayStatus running;
    running.running = true;
    running.port = 9000;
    GatewayStatus stopped = running;
    stopped.running = false;
    // The port of a running gateway comes first, then the configured one, then the default. A
    // stopped gateway's 9000 is ignored, which gives 18787, or 8787 when nothing is configured.
    EXPECT_EQ(Snapshot::gatewayPort(running, 18787, 8787), 9000);
    EXPECT_EQ(Snapshot::gatewayPort(stopped, 18787, 8787), 18787);
    EXPECT_EQ(Snapshot::gatewayPort(std::nullopt, 18787, 8787), 18787);
    EXPECT_EQ(Snapshot::gatewayPort(stopped, std::nullopt, 8787), 8787);
}

} // namespace
} // namespace velmora
