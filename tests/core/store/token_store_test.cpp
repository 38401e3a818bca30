/*
 * Drives a token store through issuing, replacing, verifying and revoking, and compares its
 * answers, its records in memory and the file after each step. Most tests seed a file, run one
 * coroutine to completion through the fixture, then read the file back independently of the store.
 * Changes go through a lock file beside the token file, so several tests hold that lock themselves
 * or start a second store or process to force a particular interleaving. A refused or failed
 * operation must leave both the file and the records in memory as they were.
 */
#include <gtest/gtest.h>

#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/store/file_lock.hpp"
#include "core/store/token_store.hpp"
#include "store_test_util.hpp"
#include "token_test_util.hpp"

namespace velmora {
namespace {

using namespace test;
using nlohmann::json;

class TokenIssueTest : public ::testing::Test, public TokenStoreFixture {
protected:
    // Runs the coroutine to its end on the calling thread, so a refusal reaches the test as an
    // ordinary exception.
    IssuedToken issue(IssueRequest request) { return run(store.issue(std::move(request))); }
    // Returns the exception's message, or an empty text when the request is accepted. LabelRule
    // relies on this to run accepted and refused requests through the same line.
    std::string refusal(IssueRequest request)
    {
        return messageOf([&] { issue(std::move(request)); });
    }
    // With the defaults, an ask token is checked without comparing its grants with live sessions,
    // since sessionOf is empty, and without recording a first use.
    VerifyResult verify(std::optional<std::string> token, std::optional<std::string> bot = std::nullopt,
                        std::optional<std::string> session = std::nullopt, TokenKind kind = TokenKind::ask,
                        SessionOf sessionOf = {}, bool use = false)
    {
        return run(store.verify(std::move(token), std::move(bot), std::move(session), kind, std::move(sessionOf), use));
    }
};

TEST_F(TokenIssueTest, BotSetAndLabelTextAreCheckedBeforeTheFileIsTouched)
{
    // Nine grants is the largest set allowed, so the same vector serves as the accepted case at
    // the end, and one more makes the refused one.
    std::vector<BotGrant> nine;
    for (int i = 1; i <= 9; ++i)
        nine.push_back(grant("b" + std::to_string(i), std::to_string(i)));
    auto ten = nine;
    ten.push_back(grant("b10", "10"));

    // The duplicate rule looks at the key alone: "a" with session 1 and "a" with session 2 still
    // count as the same bot twice.
    const struct {
        std::vector<BotGrant> bots;
        std::string error;
    } cases[] = {
        {{}, "a Shortcut needs at least one bot"},
        {ten, "a Shortcut can answer for at most 9 bots"},
        {{grant("a", "1"), grant("a", "2")}, "a bot appears twice in this Shortcut's set"},
    };
    // A held lock would make any locked step time out: the rule fails at once instead.
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A flock belongs to the open file description, not to the process, so this descriptor also
    // keeps out a lock taken through another open() in the same test.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    for (const auto& c : cases)
        EXPECT_EQ(refusal({.bots = c.bots, .label = "L"}), c.error);
    // A label that could not be written is refused as early.
    EXPECT_EQ(refusal({.bots = {grant("a")}, .label = "Kitchen \xFF"}), "a Shortcut label must be valid UTF-8 text");
    ::close(held);
    // The token file was never seeded, so its absence shows that none of the refusals got as far
    // as writing.
    EXPECT_FALSE(std::filesystem::exists(file));

    issue({.bots = nine, .label = "Nine"});
    EXPECT_EQ(onDisk(file).back().bots, nine);
}

TEST_F(TokenIssueTest, IssuedTokenIsShownOnceAndOnlyItsDigestIsStored)
{
    // An existing record comes first, so the two issued ones must be appended at indexes 1 and 2
    // and leave index 0 alone.
    seed(file, {record(tokenId(1), {grant("a")})});
    const auto ask = issue({.bots = {grant("a"), grant("b", "2")}, .label = "Kitchen", .siriLang = "de-DE",
                            .mode = ShortcutMode::conversation});
    // Moves the clock between the two issues, so their createdAt values (T0 and T0 + 5) show that
    // the time is read for each token.
    clock += 5;
    const auto probe = issue({.bots = {grant("a")}, .label = "Probe", .kind = TokenKind::probe});

    for (const auto& issued : {ask, probe}) {
        EXPECT_EQ(issued.token.size(), 43u);
        EXPECT_EQ(issued.token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        EXPECT_EQ(issued.id.size(), 12u);
        EXPECT_EQ(issued.id.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(test::slurp(file).find(issued.token), std::string::npos);
    }
    EXPECT_NE(ask.token, probe.token);

    const auto records = onDisk(file);
    ASSERT_EQ(records.size(), 3u);
    // kind and otherAccount are left unset on purpose: an ordinary ask token is stored without
    // them, and setting them here would make the comparison fail.
    TokenRecord expected;
    expected.id = ask.id;
    expected.hash = TokenStore::sha256Hex(ask.token);
    expected.bots = {grant("a"), grant("b", "2")};
    expected.label = "Kitchen";
    expected.createdAt = T0;
    expected.siriLang = "de-DE";
    expected.mode = ShortcutMode::conversation;
    EXPECT_EQ(records[1], expected);
    EXPECT_EQ(records[1].hash.size(), 64u);
    EXPECT_EQ(records[2].id, probe.id);
    EXPECT_EQ(records[2].createdAt, T0 + 5);

    const json raw = json::parse(test::slurp(file))["tokens"];
    // Defaults are left out of the file, whereas a probe has its kind written because a missing
    // kind reads as ask.
    EXPECT_FALSE(raw[1].contains("kind"));
    EXPECT_FALSE(raw[1].contains("otherAccount"));
    EXPECT_EQ(raw[2]["kind"], "probe");
    // After its own write the store already holds the new records and the new file's fingerprint,
    // so it has no need to read back what it wrote.
    EXPECT_EQ(store.records(), records);
    EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
}

TEST_F(TokenIssueTest, ReplaceRules)
{
    const std::string live = tokenId(1), retired = tokenId(2), stale = tokenId(3), staleUsed = tokenId(4),
                      probe = tokenId(5), twoBots = tokenId(6);
    // As old as `stale`, but used just after it was created. `stale` is exactly one week old and
    // already counts as expired, so the limit itself is outside the usable range.
    auto staleUsedRecord = record(staleUsed, {grant("a")}, TokenState::pending, T0 - weekMs);
    staleUsedRecord.usedAt = T0 - weekMs + 1;
    auto probeRecord = record(probe, {grant("a")});
    probeRecord.kind = TokenKind::probe;
    seed(file, {record(live, {grant("a")}, TokenState::active), record(retired, {grant("a")}, TokenState::retired),
                record(stale, {grant("a")}, TokenState::pending, T0 - weekMs), staleUsedRecord, probeRecord,
                record(twoBots, {grant("a"), grant("b", "2")}, TokenState::active)});
    // Kept as raw bytes, so that even a rewrite with equal content but different formatting would
    // show up after a refusal.
    const std::string before = test::slurp(file);

    // A replacement must be of the same kind and cover each grant of the old token as a pair of
    // key and session. Offering "b" with session 3 when the old token holds session 2 is refused
    // with the same message as leaving "b" out.
    const struct {
        std::string replaces;
        TokenKind kind;
        std::vector<BotGrant> bots;
        std::string error; // empty: accepted
    } cases[] = {
        {tokenId(99), TokenKind::ask, {grant("a")}, "cannot replace " + tokenId(99) + ": no such usable token"},
        {retired, TokenKind::ask, {grant("a")}, "cannot replace " + retired + ": no such usable token"},
        {stale, TokenKind::ask, {grant("a")}, "cannot replace " + stale + ": no such usable token"},
        {live, TokenKind::probe, {grant("a")},
         "cannot replace " + live + ": test Shortcuts and voice Shortcuts never replace each other"},
        {probe, TokenKind::ask, {grant("a")},
         "cannot replace " + probe + ": test Shortcuts and voice Shortcuts never replace each other"},
        {twoBots, TokenKind::ask, {grant("a")},
         "cannot replace " + twoBots + ": it answers for bot \"b\", which the new Shortcut does not"},
        {twoBots, TokenKind::ask, {grant("a"), grant("b", "3")},
         "cannot replace " + twoBots + ": it answers for bot \"b\", which the new Shortcut does not"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal({.bots = c.bots, .label = "New", .replaces = c.replaces, .kind = c.kind}), c.error)
            << c.replaces;
        EXPECT_EQ(test::slurp(file), before);
        EXPECT_EQ(store.records(), onDisk(file));
    }

    // A pending token that was used stays replaceable past the 7 days; more bots are fine.
    const auto a = issue({.bots = {grant("b", "2"), grant("a")}, .label = "New", .replaces = staleUsed});
    const auto b = issue({.bots = {grant("a"), grant("b", "2"), grant("c")}, .label = "New", .replaces = twoBots});
    // Each issue appends its record, so the first of the two is second from the end.
    const auto records = onDisk(file);
    EXPECT_EQ(records[records.size() - 2].replaces, staleUsed);
    EXPECT_EQ(records.back().replaces, twoBots);
    EXPECT_EQ(records.back().id, b.id);
}

TEST_F(TokenIssueTest, LabelRule)
{
    const std::string live = tokenId(1), head = tokenId(2), below = tokenId(3), other = tokenId(4);
    const auto labelled = [](TokenRecord r, std::string label) {
        r.label = std::move(label);
        return r;
    };
    // Starts out unused despite its name; the loop sets usedAt where a case asks for it. It
    // replaces `below`, which gives a chain of two records.
    auto usedHead = labelled(record(head, {grant("a")}), "Hall");
    usedHead.replaces = below;
    auto otherAccount = labelled(record(other, {grant("a")}, TokenState::active), "Office");
    otherAccount.otherAccount = true;
    auto chainBelow = labelled(record(below, {grant("a")}), "Garage");
    // The order matters: the loop reaches the head of the chain as records[3], so a record
    // inserted before it would have its usedAt set instead.
    const std::vector<TokenRecord> base{labelled(record(live, {grant("a")}, TokenState::active), "Kitchen"),
                                        labelled(record(tokenId(5), {grant("a")}, TokenState::retired), "Attic"),
                                        otherAccount, usedHead, chainBelow};

    // The message quotes the label as it was requested, not as it is stored: "  KITCHEN\t" comes
    // back with its spaces and capitals although the stored label is "Kitchen".
    const auto collision = [](const std::string& id, const std::string& label) {
        return "Another of your Velmora Shortcuts (token " + id + ") already uses \"" + label +
               "\". Siri can't tell them apart. Revoke it first, or replace it.";
    };
    // Labels are compared only when uniqueLabel is set. Retired records, those of another account,
    // and the record being replaced do not count. Replacing an unused head also frees the label of
    // the record it was itself to replace, so "garage" is accepted. Once the head has been used
    // the chain ends there, `below` still counts, and "garage" collides.
    const struct {
        const char* what;
        IssueRequest request;
        bool headUsed;
        std::string error;
        // True when the new record must carry otherAccount. It is set by the request, or inherited
        // from the replaced record even though the request does not ask for it.
        bool markedOther;
    } cases[] = {
        {"case and white space", {.label = "  KITCHEN\t", .uniqueLabel = true}, false,
         collision(live, "  KITCHEN\t"), false},
        {"composition", {.label = "Kitche\xCC\x81n", .uniqueLabel = false}, false, "", false},
        {"uniqueLabel false accepts anything", {.label = "Kitchen"}, false, "", false},
        {"a retired record's label is free", {.label = "attic", .uniqueLabel = true}, false, "", false},
        {"another account's label is free", {.label = "Office", .uniqueLabel = true}, false, "", false},
        {"the replaced record's label is free", {.label = "Kitchen", .replaces = live, .uniqueLabel = true}, false,
         "", false},
        {"a never-used record down the chain is free",
         {.label = "garage", .replaces = head, .uniqueLabel = true}, false, "", false},
        {"a used record ends the chain", {.label = "garage", .replaces = head, .uniqueLabel = true}, true,
         collision(below, "garage"), false},
        {"issued for another account", {.label = "Kitchen", .uniqueLabel = true, .otherAccount = true}, false, "",
         true},
        {"replacing another account's Shortcut", {.label = "Kitchen", .replaces = other, .uniqueLabel = true}, false,
         "", true},
    };
    // Taken by value because the bots are filled in here; they are the same for each case and
    // would only clutter the table.
    for (auto c : cases) {
        auto records = base;
        records[3].usedAt = c.headUsed ? std::optional(T0) : std::nullopt;
        seed(file, records);
        c.request.bots = {grant("a")};
        EXPECT_EQ(refusal(c.request), c.error) << c.what;
        if (c.error.empty()) {
            EXPECT_EQ(onDisk(file).size(), base.size() + 1) << c.what;
            // An unmarked record has no otherAccount at all, which is not the same as a stored
            // false.
            EXPECT_EQ(onDisk(file).back().otherAccount, c.markedOther ? std::optional(true) : std::nullopt) << c.what;
        }
    }
    // Composed and decomposed forms of one label collide.
    seed(file, {labelled(record(live, {grant("a")}, TokenState::active), "Caf\xC3\xA9")});
    EXPECT_EQ(refusal({.bots = {grant("a")}, .label = "Cafe\xCC\x81", .uniqueLabel = true}),
              collision(live, "Cafe\xCC\x81"));
}

TEST_F(TokenIssueTest, VerifyOutcomes)
{
    const std::string single = tokenId(1), pair = tokenId(2), retired = tokenId(3), probe = tokenId(4),
                      upper = tokenId(5), notHex = tokenId(6), stale = tokenId(7);
    auto probeRecord = record(probe, {grant("a")}, TokenState::active);
    probeRecord.kind = TokenKind::probe;
    auto upperRecord = record(upper, {grant("a")}, TokenState::active);
    // The cast to unsigned char is needed because toupper is undefined for negative values of a
    // plain char.
    for (char& c : upperRecord.hash)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto notHexRecord = record(notHex, {grant("a")}, TokenState::active);
    // Overwrites two characters without changing the length, so the record can fail only on its
    // content. It must simply never match, not make the verify throw.
    notHexRecord.hash.replace(0, 2, "zz");
    // One token in three records: the later usable one answers, a retired one after it does not.
    const std::string twice = tokenId(8);
    auto twiceLater = record(tokenId(9), {grant("b", "2")}, TokenState::active);
    auto twiceRetired = record(tokenId(10), {grant("c", "3")}, TokenState::retired);
    // All three records share the digest of one token, so which of them answers depends only on
    // their order and state.
    twiceLater.hash = twiceRetired.hash = TokenStore::sha256Hex(tokenOf(twice));
    seed(file, {record(single, {grant("a", "1")}, TokenState::active),
                record(pair, {grant("a", "1"), grant("b", "2")}, TokenState::active),
                record(retired, {grant("a")}, TokenState::retired), probeRecord, upperRecord, notHexRecord,
                record(stale, {grant("a")}, TokenState::pending, T0 - weekMs),
                record(twice, {grant("a", "1")}, TokenState::active), twiceLater, twiceRetired});
    // Expected results refer to these by position, in seeding order: index 3 is the probe, 4 the
    // upper-case hash and 8 the later of the two usable duplicates.
    const auto records = onDisk(file);
    const auto& singleRecord = records[0];
    const auto& pairRecord = records[1];
    // Says that bot "a" now has session 9, while the seeded grants hold 1. Any other key gets 2,
    // so the grant for "b" stays live.
    const SessionOf aMoved = [](const std::string& key) -> std::optional<std::string> {
        return key == "a" ? "9" : "2";
    };

    using O = std::optional<std::string>;
    // Only a usable token asked about a bot it does not hold is forbidden; the other refusals are
    // invalid. When several grants exist and no bot is named, the result is ok without a grant,
    // even if just one of them is live. It becomes invalid once none is.
    const struct {
        const char* what;
        O token, bot, session;
        TokenKind kind;
        SessionOf sessionOf;
        VerifyResult expected;
    } cases[] = {
        {"no token", std::nullopt, O(), O(), TokenKind::ask, {}, VerifyResult::invalid()},
        {"unknown token", "nope", O(), O(), TokenKind::ask, {}, VerifyResult::invalid()},
        {"another kind", tokenOf(single), O(), O(), TokenKind::probe, {}, VerifyResult::invalid()},
        {"probe token as probe", tokenOf(probe), O(), O(), TokenKind::probe, {},
         VerifyResult::ok(records[3], grant("a"))},
        {"retired", tokenOf(retired), O(), O(), TokenKind::ask, {}, VerifyResult::invalid()},
        {"pending, never used, 7 days old", tokenOf(stale), O(), O(), TokenKind::ask, {}, VerifyResult::invalid()},
        {"one grant, no bot named", tokenOf(single), O(), O(), TokenKind::ask, {},
         VerifyResult::ok(singleRecord, grant("a", "1"))},
        {"bot not granted", tokenOf(single), "b", O(), TokenKind::ask, {}, VerifyResult::forbidden()},
        {"granted bot's session moved", tokenOf(single), "a", O(), TokenKind::ask, aMoved, VerifyResult::invalid()},
        {"one grant whose session moved, no bot named", tokenOf(single), O(), O(), TokenKind::ask, aMoved,
         VerifyResult::invalid()},
        {"right bot, other session", tokenOf(single), "a", "7", TokenKind::ask, {}, VerifyResult::invalid()},
        {"right bot and session", tokenOf(pair), "b", "2", TokenKind::ask, aMoved,
         VerifyResult::ok(pairRecord, grant("b", "2"))},
        {"two grants, no bot named", tokenOf(pair), O(), O(), TokenKind::ask, {},
         VerifyResult::ok(pairRecord, std::nullopt)},
        {"two grants, one live", tokenOf(pair), O(), O(), TokenKind::ask, aMoved,
         VerifyResult::ok(pairRecord, std::nullopt)},
        {"two grants, none live", tokenOf(pair), O(), O(), TokenKind::ask,
         [](const std::string&) -> std::optional<std::string> { return std::nullopt; }, VerifyResult::invalid()},
        {"hash stored in upper case", tokenOf(upper), O(), O(), TokenKind::ask, {},
         VerifyResult::ok(records[4], grant("a"))},
        {"hash that is not hex", tokenOf(notHex), O(), O(), TokenKind::ask, {}, VerifyResult::invalid()},
        {"a token in two usable records", tokenOf(twice), O(), O(), TokenKind::ask, {},
         VerifyResult::ok(records[8], grant("b", "2"))},
    };
    // The cases run with use set to true, so this copy would reveal an unwanted first-use write.
    // The old pending token is refused and must not cause one either.
    const std::string before = test::slurp(file);
    for (const auto& c : cases)
        EXPECT_EQ(verify(c.token, c.bot, c.session, c.kind, c.sessionOf, true), c.expected) << c.what;
    // Active tokens record nothing.
    EXPECT_EQ(test::slurp(file), before);
}

// The check works from the records as they are now: read again when the file changed, or as the
// store's own rewrite left them.
TEST_F(TokenIssueTest, VerifyFollowsTheRecordsAfterEveryReadAndChange)
{
    const std::string a = tokenId(1), b = tokenId(2);
    seed(file, {record(a, {grant("a")}, TokenState::active)});
    EXPECT_TRUE(verify(tokenOf(a)).isOK());

    // Another process adds a token.
    TokenStore other(file, shortcuts, [this] { return clock; });
    // A second store on the same path shares no memory with the first, so the first can learn of
    // the new token only from the file.
    const auto issued = run(other.issue({.bots = {grant("a")}, .label = "Other"}));
    EXPECT_TRUE(verify(issued.token).isOK());

    // The same number of records, the first now holding another digest.
    seed(file, {record(b, {grant("a")}, TokenState::active), onDisk(file)[1]});
    // The record count has not changed, so a lookup prepared from the earlier records and
    // refreshed only by count would still accept the old token here.
    EXPECT_EQ(verify(tokenOf(a)), VerifyResult::invalid());
    EXPECT_TRUE(verify(tokenOf(b)).isOK());

    // This store's own rewrite: the file's fingerprint is already the store's, nothing is read.
    const auto mine = issue({.bots = {grant("a")}, .label = "Mine"});
    EXPECT_TRUE(verify(mine.token).isOK());

    // A rewrite that fails puts the records back; they still answer.
    {
        // The failure lasts only as long as this block, so the verifies after it run with writes
        // working again.
        test::FailingWrites failing;
        EXPECT_NE(refusal({.bots = {grant("a")}, .label = "Lost"}), "");
    }
    EXPECT_TRUE(verify(mine.token).isOK());
    EXPECT_TRUE(verify(tokenOf(b)).isOK());
}

TEST_F(TokenIssueTest, FirstUseIsRecordedOnceAndOnlyForAChosenGrant)
{
    const std::string single = tokenId(1), pair = tokenId(2);
    seed(file, {record(single, {grant("a")}), record(pair, {grant("a"), grant("b", "2")})});
    // Directories named after a token's id stand for built Shortcuts. Both exist at the start, so
    // the sweep can be seen to remove one and spare the other.
    std::filesystem::create_directories(shortcuts / single);
    std::filesystem::create_directories(shortcuts / pair);

    // Without `use` nothing is written.
    const auto print = FileUtil::fingerprint(file);
    EXPECT_TRUE(verify(tokenOf(single)).isOK());
    EXPECT_EQ(FileUtil::fingerprint(file), print);

    // Two grants and no bot named: no grant chosen, so no first use.
    EXPECT_EQ(verify(tokenOf(pair), std::nullopt, std::nullopt, TokenKind::ask, {}, true).bot(), std::nullopt);
    EXPECT_FALSE(onDisk(file)[1].usedAt);

    // Moved off T0 so that the recorded first use cannot be mistaken for a creation time.
    clock = T0 + 10;
    const auto first = verify(tokenOf(single), std::nullopt, std::nullopt, TokenKind::ask, {}, true);
    ASSERT_TRUE(first.isOK());
    // The result carries the record as updated, not the copy the check began with, so the caller
    // sees the same usedAt as the file.
    EXPECT_EQ(first.record()->usedAt, T0 + 10);
    EXPECT_EQ(onDisk(file)[0].usedAt, T0 + 10);
    // The rewrite ended with a sweep: the used token's built Shortcut is gone, the other stays.
    EXPECT_FALSE(std::filesystem::exists(shortcuts / single));
    EXPECT_TRUE(std::filesystem::exists(shortcuts / pair));

    // A later time than the first use: if usedAt were written again it would read T0 + 20.
    clock = T0 + 20;
    const auto again = verify(tokenOf(single), "a", "1", TokenKind::ask, {}, true);
    EXPECT_EQ(again.record()->usedAt, T0 + 10);
    EXPECT_EQ(onDisk(file)[0].usedAt, T0 + 10);
}

TEST_F(TokenIssueTest, FirstUseDecidesAgainOnTheFileAsItIsUnderTheLock)
{
    const std::string id = tokenId(1);
    // Only the first element spells out its type. auto deduces the list's element type from it,
    // and the braces that follow are converted to that type.
    const auto cases = {
        std::pair<const char*, std::vector<TokenRecord>>{"record gone", {}},
        {"grant dropped meanwhile", {record(id, {grant("b")})}},
        {"revoked meanwhile", {record(id, {grant("a")}, TokenState::retired)}},
    };
    for (const auto& [what, meanwhile] : cases) {
        seed(file, {record(id, {grant("a")})});
        // Holding the lock stops the verify between its first check and its write, which leaves a
        // gap in which the file can be changed.
        const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        asio::io_context ctx;
        std::optional<VerifyResult> result;
        asio::co_spawn(ctx, store.verify(tokenOf(id), std::nullopt, std::nullopt, TokenKind::ask, {}, true),
                       [&](std::exception_ptr, VerifyResult r) { result = r; });
        // The check passes on the old file; the verify now waits for the lock.
        ctx.run_for(std::chrono::milliseconds(30));
        ASSERT_FALSE(result);
        // Done before the lock is released, so the waiting verify is certain to find the new
        // content when it gets the lock. The helper writes directly and does not take the lock, or
        // it would block here.
        seed(file, meanwhile);
        ::close(held);
        ctx.run();
        ASSERT_TRUE(result) << what;
        EXPECT_EQ(*result, VerifyResult::invalid()) << what;
        // Deciding again must not write either: the file has to hold exactly what was put there
        // meanwhile.
        EXPECT_EQ(onDisk(file), meanwhile) << what;
    }
}

TEST_F(TokenIssueTest, FailuresLeaveFileAndMemoryAsTheyWere)
{
    seed(file, {record(tokenId(1), {grant("a")})});
    // Fills the memory first, so the comparisons below have a record to lose.
    store.load();
    const auto records = store.records();

    {
        test::FailingWrites failing;
        EXPECT_NE(refusal({.bots = {grant("a")}, .label = "L"}), "");
    }
    EXPECT_EQ(store.records(), records);
    EXPECT_EQ(onDisk(file), records);

    // An unreadable file stops both issuing and verifying with the same message; the verify does
    // not fall back on the records still in memory.
    test::spit(file, "{");
    EXPECT_EQ(refusal({.bots = {grant("a")}, .label = "L"}), file.string() + " is not valid JSON");
    EXPECT_EQ(messageOf([&] { verify(tokenOf(tokenId(1))); }), file.string() + " is not valid JSON");
    EXPECT_EQ(store.records(), records);

    // The lock was released on every path.
    seed(file, records);
    // A lock left behind by one of the failures above would make this issue time out.
    issue({.bots = {grant("a")}, .label = "L"});
    EXPECT_EQ(onDisk(file).size(), 2u);
}

TEST(TokenStoreStatics, DigestsBytesAndChains)
{
    // A well-known SHA-256 test vector, so the digest is checked against the standard and not
    // against its own output.
    EXPECT_EQ(TokenStore::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(TokenStore::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    EXPECT_TRUE(TokenStore::constantTimeEqual("", ""));
    EXPECT_TRUE(TokenStore::constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(TokenStore::constantTimeEqual("abc", "abd"));
    // Texts of different length compare as unequal, even when one is the beginning of the other.
    EXPECT_FALSE(TokenStore::constantTimeEqual("abc", "ab"));
    EXPECT_FALSE(TokenStore::constantTimeEqual("", "a"));

    // The length is given explicitly because the first byte is zero and would otherwise end the
    // text at once. Both cases of hex digit are accepted.
    EXPECT_EQ(TokenStore::bytesFromHex("00fF7a"), std::string("\x00\xff\x7a", 3));
    // A trailing odd digit is ignored, so "abc" gives the one byte 0xab. A character that is not
    // hex empties the whole result instead, even after valid pairs as in "abcz".
    EXPECT_EQ(TokenStore::bytesFromHex("abc"), "\xab");
    EXPECT_EQ(TokenStore::bytesFromHex("abcz"), "");
    EXPECT_EQ(TokenStore::bytesFromHex("0g"), "");
    EXPECT_EQ(TokenStore::bytesFromHex(""), "");

    // a, b and c form a cycle, so following the chain must stop at an id it has already taken or
    // it would never end. y has no entry and ends its chain normally.
    const std::map<std::string, std::string> next{{"a", "b"}, {"b", "c"}, {"c", "a"}, {"x", "y"}};
    const auto unused = [&](const std::string& id) -> std::optional<std::string> {
        const auto it = next.find(id);
        return it == next.end() ? std::nullopt : std::optional(it->second);
    };
    using Set = std::unordered_set<std::string>;
    EXPECT_EQ(TokenStore::takeoverChain(std::nullopt, unused), Set());
    EXPECT_EQ(TokenStore::takeoverChain("a", unused), (Set{"a", "b", "c"}));
    EXPECT_EQ(TokenStore::takeoverChain("x", unused), (Set{"x", "y"}));
    // The starting id belongs to the chain even when nothing is known about what it replaces.
    EXPECT_EQ(TokenStore::takeoverChain("q", unused), Set{"q"});
}

// Issues `rounds` tokens labelled with `tag` and revokes every second one; returns how many
// operations failed.
int issueAndRevoke(const std::filesystem::path& file, const std::string& tag, int rounds)
{
    // The context and the store are created inside the function, so each process has its own and
    // they meet only at the file.
    asio::io_context ctx;
    TokenStore store(file);
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        try {
            // uniqueLabel makes each issue compare its label with the records of both processes.
            // The tag and round number keep the labels apart, so a refusal here counts as a
            // failure.
            const auto issued = runBlocking(
                ctx, store.issue({.bots = {grant("a")}, .label = tag + std::to_string(i), .uniqueLabel = true}));
            // Odd rounds are revoked, which is 20 out of 40. A revoke that returns false is
            // counted like an exception, since the token was issued just before.
            if (i % 2 == 1 && !runBlocking(ctx, store.revoke(issued.id)))
                ++failed;
        } catch (...) {
            ++failed;
        }
    }
    return failed;
}

TEST(TokenStoreProcesses, TwoProcessesIssuingAndRevokingAtOnceLoseNothing)
{
    TempDir dir;
    const auto file = dir / "tokens.json";
    constexpr int rounds = 40;
    // Forked before any store exists, so the two processes share no descriptor and therefore no
    // lock; each has to win it for itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. A normal return would run the destructor of `dir` while
    // the parent still uses the directory, and would carry on with the test runner a second time.
    if (child == 0) {
        // Exit code 1 means an exception escaped, 2 that some operations failed, and 0 that none
        // did.
        int status = 1;
        try {
            status = issueAndRevoke(file, "child ", rounds) == 0 ? 0 : 2;
        } catch (...) {
        }
        ::_exit(status);
    }
    // Runs before the wait, so that both processes are at work on the file together.
    EXPECT_EQ(issueAndRevoke(file, "parent ", rounds), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const auto records = onDisk(file);
    // 80 records are expected from two times 40 rounds. If one process wrote from records read
    // before the other's change, some would be missing.
    ASSERT_EQ(records.size(), 2u * rounds);
    std::set<std::string> labels;
    for (const auto& r : records) {
        labels.insert(r.label);
        // The round number follows the space, so "child 7" gives 7, which is odd and must be
        // retired. A revocation overwritten by the other process would show up as pending.
        const int n = std::stoi(r.label.substr(r.label.find(' ') + 1));
        EXPECT_EQ(r.state, n % 2 == 1 ? TokenState::retired : TokenState::pending) << r.label;
    }
    // Together with the record count, this rules out one label stored twice standing in for
    // another that was lost.
    EXPECT_EQ(labels.size(), 2u * rounds);
}

} // namespace
} // namespace velmora
