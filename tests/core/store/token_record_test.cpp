/*
 * Checks how token records are read from and written to their JSON file, how labels are reduced to
 * comparison keys, how one token object in an earlier layout is converted, and how verify results
 * compare. The fixture tests put text on disk, let a store load or refresh it, and write the
 * records back so that bytes can be compared. The other tests call functions directly and touch no
 * file. Failure cases matter as much as successes: a file the store cannot read must leave the
 * records already in memory alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/token_record.hpp"
#include "core/store/token_store.hpp"
#include "store_test_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using nlohmann::json;
using test::slurp;
using test::spit;

// Has to stay above canonicalTokens, which concatenates it: namespace-scope objects in one file
// are initialised in the order they are defined.
const std::string hashA(64, 'a');

using test::messageOf;

// These are the exact bytes the writer must produce: members in alphabetical order, two-space
// indentation, times as doubles (3.0, not 3) and a final newline. The first record fills the
// optional members and the second omits them, so both forms go through the round trip.
const std::string canonicalTokens = R"({
  "tokens": [
    {
      "activatedAt": 1700000001000.5,
      "answeredElsewhereAt": 3.0,
      "answeredHereAt": 2.0,
      "bots": [
        {
          "key": "alpha",
          "sessionId": "11"
        },
        {
          "key": "beta",
          "sessionId": ""
        }
      ],
      "createdAt": 1700000000000.25,
      "hash": ")" + hashA + R"(",
      "id": "0123456789ab",
      "kind": "ask",
      "label": "Ask Alpha",
      "mode": "conversation",
      "otherAccount": false,
      "replaces": "ba9876543210",
      "retiredAt": 4.0,
      "siriLang": "en-US",
      "state": "retired",
      "usedAt": 1.5
    },
    {
      "bots": [
        {
          "key": "gamma",
          "sessionId": "3"
        }
      ],
      "createdAt": 5.0,
      "hash": "ABCDEF",
      "id": "00000000000f",
      "label": "Probe",
      "state": "pending"
    }
  ]
}
)";

class TokenFileTest : public ::testing::Test {
protected:
    // Declared first because file and store are built from it. Members are destroyed in reverse
    // order, so the store goes before its directory does.
    test::TempDir dir;
    std::filesystem::path file = dir / "tokens.json";
    TokenStore store{file, dir / "Shortcuts", [] { return 42.0; }};

    // Writes the records held in memory straight through FileUtil without any store operation, so
    // a difference in the file can come only from reading or serialising.
    void rewrite() { FileUtil::writeJSON(file, TokenFile{store.records()}); }
};

TEST_F(TokenFileTest, CanonicalFileRoundTripsByteForByte)
{
    spit(file, canonicalTokens);
    store.load();
    ASSERT_EQ(store.records().size(), 2u);
    const auto& full = store.records()[0];
    EXPECT_EQ(full.kind, TokenKind::ask);
    EXPECT_EQ(full.mode, ShortcutMode::conversation);
    EXPECT_EQ(full.state, TokenState::retired);
    EXPECT_EQ(full.otherAccount, false);
    EXPECT_EQ(full.botKeys(), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(full.bots[1], (BotGrant{"beta", ""}));
    const auto& bare = store.records()[1];
    // An absent kind stays empty in the record, and effectiveKind() supplies ask. Filling in the
    // default while reading would add a "kind" line at the next write and break the byte
    // comparison below.
    EXPECT_FALSE(bare.kind);
    EXPECT_EQ(bare.effectiveKind(), TokenKind::ask);
    EXPECT_FALSE(bare.usedAt || bare.activatedAt || bare.mode || bare.otherAccount);
    rewrite();
    EXPECT_EQ(slurp(file), canonicalTokens);

    // The listing form is the record without its hash.
    json info = full.info();
    json record = full;
    record.erase("hash");
    EXPECT_EQ(info, record);
}

TEST_F(TokenFileTest, NullAndUnknownMembersDisappearAtTheNextWrite)
{
    spit(file, R"({"version": 1, "tokens": [{"id": "00000000000f", "hash": "ABCDEF", "label": "Probe",
        "state": "pending", "createdAt": 5, "bots": [{"key": "gamma", "sessionId": "3", "extra": 1}],
        "usedAt": null, "kind": null, "colour": "red"}]})");
    store.load();
    EXPECT_FALSE(store.records()[0].usedAt);
    rewrite();
    // The compact input describes the second canonical record, so that is what must come back:
    // createdAt 5 is written as 5.0, while "version", "extra", "colour" and the two null members
    // are gone.
    const json second = json::parse(canonicalTokens)["tokens"][1];
    EXPECT_EQ(slurp(file), FileUtil::encodeJSONFile(json{{"tokens", json::array({second})}}));
}

TEST_F(TokenFileTest, EmptyFormsReadAsNoRecords)
{
    // Nothing has been written yet, so a missing file loads as an empty list instead of failing,
    // and the fingerprint says "missing".
    store.load();
    EXPECT_TRUE(store.records().empty());
    EXPECT_EQ(store.fingerprint(), "missing");
    for (const char* text : {"{}", R"({"tokens": null})", R"({"tokens": []})"}) {
        spit(file, text);
        store.load();
        EXPECT_TRUE(store.records().empty()) << text;
    }
}

TEST_F(TokenFileTest, OneBadRecordMakesTheWholeFileUnreadable)
{
    // A good file is loaded first so that each failure below has two records and a fingerprint
    // that it must not disturb.
    spit(file, canonicalTokens);
    store.load();
    const std::string print = store.fingerprint();
    // Lacks only hash and state. The cases built on it add those two and then break one thing, so
    // a refusal can be traced to a single member.
    const std::string good = R"("id": "00000000000f", "label": "L", "createdAt": 5, "bots": [])";
    const std::string bad[] = {
        R"({"tokens": [{)" + good + R"(, "hash": "h", "state": "expired"}]})",
        R"({"tokens": [{)" + good + R"(, "state": "pending"}]})",
        R"({"tokens": [{)" + good + R"(, "hash": "h", "state": "pending", "kind": "other"}]})",
        R"({"tokens": [{)" + good + R"(, "hash": "h", "state": "pending", "mode": "duo"}]})",
        R"({"tokens": [{)" + good + R"(, "hash": "h", "state": "pending", "otherAccount": "yes"}]})",
        R"({"tokens": [{)" + good + R"(, "hash": "h", "state": "pending", "usedAt": "now"}]})",
        R"({"tokens": [{"id": "x", "hash": "h", "label": "L", "state": "pending", "createdAt": 5}]})",
        R"({"tokens": [{"id": "x", "hash": "h", "label": "L", "state": "pending", "createdAt": "5", "bots": []}]})",
        R"({"tokens": [{"id": "x", "hash": "h", "label": "L", "state": "pending", "createdAt": 5,
            "bots": [{"key": "a"}]}]})",
        R"({"tokens": {}})",
        R"([])",
    };
    for (const auto& text : bad) {
        spit(file, text);
        // Most of these texts parse as JSON and fail only on their shape, yet the message is the
        // same as for a syntax error. Because the fingerprint stays that of the last good file,
        // the next refresh sees a difference again and rereads instead of accepting the bad file
        // as current.
        EXPECT_EQ(messageOf([&] { store.refresh(); }), file.string() + " is not valid JSON") << text;
        EXPECT_EQ(store.records().size(), 2u);
        EXPECT_EQ(store.fingerprint(), print);
    }
}

TEST_F(TokenFileTest, RefreshReadsOnlyAChangedFile)
{
    EXPECT_EQ(store.fingerprint(), "");
    // With no file present, the refresh records "missing". The file's later appearance then counts
    // as a change, and the next refresh loads it.
    store.refresh();
    EXPECT_EQ(store.fingerprint(), "missing");
    spit(file, canonicalTokens);
    store.refresh();
    EXPECT_EQ(store.records().size(), 2u);
    EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
    EXPECT_EQ(store.file(), file);
    EXPECT_EQ(store.artifactsDir(), dir / "Shortcuts");
    EXPECT_EQ(store.now(), 42.0);
}

TEST(LabelKey, ComparesLabelsAsSiriHearsThem)
{
    // The key drops white space at both ends, turns each inner run into one space, lower-cases and
    // composes accents. In the first case a no-break space followed by a plain space becomes a
    // single space. U+200B does not count as white space and survives, whereas a leading U+FEFF is
    // removed.
    const struct {
        const char* label;
        const char* key;
    } cases[] = {
        {"  Ask\u00A0 My\tBot  ", "ask my bot"},
        {"Cafe\u0301 Time", "caf\u00e9 time"},
        {"Caf\u00e9 Time", "caf\u00e9 time"},
        {"a\u2003b", "a b"},
        {"a\u200Bb", "a\u200Bb"},
        {"\uFEFFHello\u3000World\r\n", "hello world"},
        {"\u00C9COLE", "\u00e9cole"},
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelKey(c.label), c.key) << c.label;
}

TEST(MigrateTypeScriptToken, ConvertsOneEarlierToken)
{
    // The earlier layout holds one bot key and one session directly in the object. Conversion
    // turns them into a single BotGrant in the bots list.
    const json base = {{"id", "0123456789ab"}, {"hash", hashA},   {"bot", "alpha"},  {"label", "Ask"},
                       {"state", "pending"},   {"createdAt", 100}, {"sessionId", "11"}};
    // Only "alpha" has a session. Any other key yields nullopt, which is how a bot that no longer
    // exists is represented.
    const SessionOf sessionOf = [](const std::string& key) -> std::optional<std::string> {
        if (key == "alpha")
            return "11";
        return std::nullopt;
    };
    // Builds an expected record. Mode is legacy in all of them, although no input object carries a
    // mode.
    const auto R = [](std::string bot, std::string session, TokenState state, std::optional<double> retiredAt) {
        TokenRecord r;
        r.id = "0123456789ab";
        r.hash = std::string(64, 'a');
        r.bots = {BotGrant{std::move(bot), std::move(session)}};
        r.label = "Ask";
        r.state = state;
        r.createdAt = 100;
        r.retiredAt = retiredAt;
        r.mode = ShortcutMode::legacy;
        return r;
    };
    const auto pending = R("alpha", "11", TokenState::pending, std::nullopt);
    // Takes the record by value, so a case can change its copy while the shared `pending` stays as
    // it is for the others.
    const auto with = [](TokenRecord r, auto change) {
        change(r);
        return r;
    };
    // Each repeat is an "e" plus a combining accent: three bytes and two code points, but one
    // visible character. The result is 192 bytes long and still accepted, so the 64-character rule
    // counts visible characters, not bytes.
    const std::string accentedHash = [] {
        std::string h;
        for (int i = 0; i < 64; ++i)
            h += "e\u0301";
        return h;
    }();
    // Malformed required members give nullopt, while wrongly typed optional ones are dropped.
    // Without a sessionId the bot's current session is used if bind is true and the bot exists;
    // otherwise the record is retired at 9999, the time passed in. A token that is already retired
    // keeps its own retiredAt, even an absent one. A session of its own that differs from the
    // bot's is kept and does not retire the token.
    const struct {
        const char* what;
        json patch;  // merged over the base object; null removes a key
        bool bind;
        std::optional<TokenRecord> expected;
    } cases[] = {
        {"a plain pending token", json::object(), false, pending},
        {"upper-case id", {{"id", "0123456789AB"}}, false, std::nullopt},
        {"11-character id", {{"id", "0123456789a"}}, false, std::nullopt},
        {"13-character id", {{"id", "0123456789abc"}}, false, std::nullopt},
        {"id not text", {{"id", 12}}, false, std::nullopt},
        {"63-character hash", {{"hash", std::string(63, 'a')}}, false, std::nullopt},
        {"hash of 64 characters of any kind", {{"hash", accentedHash}}, false,
         with(pending, [&](TokenRecord& r) { r.hash = accentedHash; })},
        {"no bot", {{"bot", nullptr}}, false, std::nullopt},
        {"no label", {{"label", nullptr}}, false, std::nullopt},
        {"unknown state", {{"state", "expired"}}, false, std::nullopt},
        {"createdAt not a number", {{"createdAt", "100"}}, false, std::nullopt},
        {"kind ask is not a legacy kind", {{"kind", "ask"}}, false, std::nullopt},
        {"kind probe", {{"kind", "probe"}}, false, with(pending, [](TokenRecord& r) { r.kind = TokenKind::probe; })},
        {"kind lab", {{"kind", "lab"}}, false, with(pending, [](TokenRecord& r) { r.kind = TokenKind::lab; })},
        {"kind not text means ask", {{"kind", 5}}, false, pending},
        {"optional members", {{"activatedAt", 150.5}, {"replaces", "ba9876543210"}, {"siriLang", "de-DE"}, {"x", 1}},
         false, with(pending, [](TokenRecord& r) {
             r.activatedAt = 150.5;
             r.replaces = "ba9876543210";
             r.siriLang = "de-DE";
         })},
        {"optional members of the wrong type are dropped", {{"activatedAt", "1"}, {"replaces", 3}, {"retiredAt", "x"}},
         false, pending},
        {"no session, not bound: retired now", {{"sessionId", nullptr}}, false,
         R("alpha", "", TokenState::retired, 9999.0)},
        {"no session, bound to the bot's session", {{"sessionId", nullptr}}, true, pending},
        {"no session, bound, but the bot is gone", {{"sessionId", nullptr}, {"bot", "gone"}}, true,
         R("gone", "", TokenState::retired, 9999.0)},
        {"already retired keeps its retiredAt", {{"sessionId", nullptr}, {"state", "retired"}, {"retiredAt", 50}},
         false, R("alpha", "", TokenState::retired, 50.0)},
        {"already retired without retiredAt", {{"sessionId", nullptr}, {"state", "retired"}}, false,
         R("alpha", "", TokenState::retired, std::nullopt)},
        {"own session of a bot that is gone", {{"bot", "gone"}, {"sessionId", "22"}}, false,
         R("gone", "22", TokenState::retired, 9999.0)},
        {"own session differing from the bot's", {{"sessionId", "22"}, {"state", "active"}}, false,
         R("alpha", "22", TokenState::active, std::nullopt)},
    };
    for (const auto& c : cases) {
        // Each case patches a fresh copy, so a key removed by one case is back for the next.
        json object = base;
        object.merge_patch(c.patch);
        EXPECT_EQ(migrateTypeScriptToken(object, sessionOf, 9999.0, c.bind), c.expected) << c.what;
    }
    // Input that is not an object gives nullopt instead of an exception from a member lookup.
    EXPECT_EQ(migrateTypeScriptToken(json::array(), sessionOf, 1, false), std::nullopt);
}

TEST(VerifyResult, CasesAndEquality)
{
    TokenRecord r;
    r.id = "a";
    const auto ok = VerifyResult::ok(r, BotGrant{"k", "1"});
    EXPECT_TRUE(ok.isOK());
    EXPECT_EQ(ok.record(), r);
    EXPECT_EQ(ok, VerifyResult::ok(r, BotGrant{"k", "1"}));
    // Equality covers the chosen grant as well as the record: the same record with no grant is a
    // different result.
    EXPECT_NE(ok, VerifyResult::ok(r, std::nullopt));
    EXPECT_FALSE(VerifyResult::invalid().isOK());
    EXPECT_FALSE(VerifyResult::forbidden().record());
    // Neither result holds a record, so they can differ only by their outcome.
    EXPECT_NE(VerifyResult::invalid(), VerifyResult::forbidden());
    // Equal grants must hash alike, or unordered containers would treat them as different keys.
    EXPECT_EQ(BotGrantHash()(BotGrant{"k", "1"}), BotGrantHash()(BotGrant{"k", "1"}));
}

} // namespace
} // namespace velmora
