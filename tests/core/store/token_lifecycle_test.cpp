/*
 * Follows tokens through their states, from pending to active to retired, and checks which records
 * each store operation changes. Every test seeds the token file with records, sets the shared
 * clock, runs one operation to its end and compares the records read back from disk. Records link
 * to the one they replace, and much of the code checks how far takeOver, supersedeUnused and
 * setBots walk along these links and what stops them. Expected results refer to records by their
 * place in the file, so the order in seed() matters.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/store/token_store.hpp"
#include "store_test_util.hpp"
#include "token_test_util.hpp"

namespace velmora {
namespace {

using namespace test;

const std::string A = tokenId(0xa), B = tokenId(0xb), C = tokenId(0xc), N = tokenId(0x1), P1 = tokenId(0x2),
                  P2 = tokenId(0x3), E = tokenId(0xe), S = tokenId(0x5);

// Links point from the newer record to the older one, so a chain is walked from the new token
// backwards.
TokenRecord replacing(TokenRecord r, const std::string& replaces)
{
    r.replaces = replaces;
    return r;
}

// A pending record that has been used is exempt from the age limit and is not retired as unused,
// which is what the tests need this mark for.
TokenRecord used(TokenRecord r, double at = T0)
{
    r.usedAt = at;
    return r;
}

class TokenLifecycleTest : public ::testing::Test, public TokenStoreFixture {
protected:
    // An empty condition counts as met, so calls without one depend on the record and the grant
    // alone.
    bool takeOver(const std::string& id, std::optional<BotGrant> g, TokenStore::Condition condition = {})
    {
        return run(store.takeOver(id, std::move(g), std::move(condition)));
    }
    const TokenRecord& byId(const std::vector<TokenRecord>& records, const std::string& id)
    {
        for (const auto& r : records)
            if (r.id == id)
                return r;
        throw std::runtime_error("no record " + id);
    }
};

TEST_F(TokenLifecycleTest, TakeOverTests)
{
    // State, age and grant are tested first, and the condition is asked only when they pass. The
    // active record is thus refused unasked, while "caller gone" is asked and then refused.
    const struct {
        const char* what;
        TokenRecord record;
        std::optional<BotGrant> grant;
        bool condition;
        bool taken;
        bool conditionAsked;
    } cases[] = {
        {"pending, young", record(A, {grant("a")}), grant("a"), true, true, true},
        {"no grant skips the grant test", record(A, {grant("a")}), std::nullopt, true, true, true},
        {"active", record(A, {grant("a")}, TokenState::active), grant("a"), true, false, false},
        {"retired", record(A, {grant("a")}, TokenState::retired), grant("a"), true, false, false},
        {"pending 7 days, never used", record(A, {grant("a")}, TokenState::pending, T0 - weekMs), grant("a"), true,
         false, false},
        {"pending 8 days, used", used(record(A, {grant("a")}, TokenState::pending, T0 - 8 * dayMs), T0 - 7.5 * dayMs),
         grant("a"), true, true, true},
        {"grant with another session", record(A, {grant("a", "1")}), grant("a", "2"), true, false, false},
        {"caller gone", record(A, {grant("a")}), grant("a"), false, false, true},
    };
    for (const auto& c : cases) {
        seed(file, {c.record});
        const auto print = FileUtil::fingerprint(file);
        // Later than the T0 of the records, so a stamp set by this call differs from one that was
        // already there.
        clock = T0 + 100;
        bool asked = false;
        EXPECT_EQ(takeOver(A, c.grant,
                           [&] {
                               asked = true;
                               return c.condition;
                           }),
                  c.taken)
            << c.what;
        EXPECT_EQ(asked, c.conditionAsked) << c.what;
        // Written in every case.
        EXPECT_NE(FileUtil::fingerprint(file), print) << c.what;
        const auto r = onDisk(file).at(0);
        if (c.taken) {
            EXPECT_EQ(r.state, TokenState::active) << c.what;
            EXPECT_EQ(r.activatedAt, T0 + 100) << c.what;
            // An earlier first use is kept: the record used 7.5 days ago keeps that time, while an
            // unused one gets T0 + 100.
            EXPECT_EQ(r.usedAt, c.record.usedAt.value_or(T0 + 100)) << c.what;
        } else {
            EXPECT_EQ(r, c.record) << c.what;
        }
    }
    // An unknown id is a plain refusal, not an error.
    seed(file, {});
    EXPECT_FALSE(takeOver(A, std::nullopt));
}

TEST_F(TokenLifecycleTest, ActivationRetiresTheChainItCovers)
{
    // C replaces B replaces A, all for bot a.
    seed(file, {record(A, {grant("a")}, TokenState::active), used(replacing(record(B, {grant("a")}), A)),
                replacing(record(C, {grant("a"), grant("b")}), B), record(tokenId(0xd), {grant("a")})});
    clock = T0 + 50;
    // The walk goes from C to B to A. C grants a and b, which covers the single bot of each, so
    // both retire, B even though it has been used.
    ASSERT_TRUE(takeOver(C, grant("a")));
    auto records = onDisk(file);
    EXPECT_EQ(records[0].state, TokenState::retired);
    EXPECT_EQ(records[1].state, TokenState::retired);
    EXPECT_EQ(records[0].retiredAt, T0 + 50);
    EXPECT_EQ(records[1].retiredAt, T0 + 50);
    // This record grants the same bot but is not linked to C, so it is left alone.
    EXPECT_EQ(records[3].state, TokenState::pending);

    // B grants a bot that C lacks: neither B nor A retires.
    seed(file, {record(A, {grant("a")}, TokenState::active), replacing(record(B, {grant("a"), grant("b")}), A),
                replacing(record(C, {grant("a")}), B)});
    ASSERT_TRUE(takeOver(C, grant("a")));
    records = onDisk(file);
    // C does cover A's only bot. What spares A is that the walk stops at B and never reaches it.
    EXPECT_EQ(records[0].state, TokenState::active);
    EXPECT_EQ(records[1].state, TokenState::pending);

    // A retired link ends the walk; a loop ends where it began.
    seed(file, {record(A, {grant("a")}, TokenState::active), replacing(record(B, {grant("a")}, TokenState::retired), A),
                replacing(record(C, {grant("a")}), B)});
    ASSERT_TRUE(takeOver(C, std::nullopt));
    EXPECT_EQ(onDisk(file)[0].state, TokenState::active);

    seed(file, {replacing(record(A, {grant("a")}), B), replacing(record(B, {grant("a")}), A)});
    // The walk goes from A to B and back to A. It has to stop there, or the token just activated
    // would retire itself.
    ASSERT_TRUE(takeOver(A, std::nullopt));
    records = onDisk(file);
    EXPECT_EQ(records[0].state, TokenState::active);
    EXPECT_EQ(records[1].state, TokenState::retired);
}

TEST_F(TokenLifecycleTest, SupersedeUnusedRetiresNeverUsedPredecessors)
{
    // Builds N replaces P1 replaces P2 replaces A, in that file order, so the indexes 0 to 3 below
    // follow the chain from new to old.
    const auto chain = [&](TokenRecord p1, TokenRecord active) {
        return std::vector<TokenRecord>{replacing(record(N, {grant("a"), grant("b")}), P1), std::move(p1),
                                        replacing(record(P2, {grant("a")}), A), std::move(active)};
    };
    const auto p1 = replacing(record(P1, {grant("a")}), P2);
    const auto live = record(A, {grant("a")}, TokenState::active);

    seed(file, chain(p1, live));
    clock = T0 + 7;
    // Both unused links drop out of the chain and N is tied directly to A, whose only bot it
    // covers.
    run(store.supersedeUnused(N));
    auto records = onDisk(file);
    EXPECT_EQ(records[1].state, TokenState::retired);
    EXPECT_EQ(records[2].state, TokenState::retired);
    EXPECT_EQ(records[1].retiredAt, T0 + 7);
    EXPECT_EQ(records[3].state, TokenState::active);
    EXPECT_EQ(records[0].replaces, A);

    // A grants a bot the new Shortcut lacks: the new one ends up replacing nothing.
    seed(file, chain(p1, record(A, {grant("a"), grant("c")}, TokenState::active)));
    run(store.supersedeUnused(N));
    records = onDisk(file);
    EXPECT_EQ(records[2].state, TokenState::retired);
    // N grants a and b but not c, so it may not stand in for A. The unused links are retired all
    // the same.
    EXPECT_EQ(records[0].replaces, std::nullopt);

    // A used predecessor stays, and so does the chain.
    const auto before = chain(used(p1), live);
    seed(file, before);
    run(store.supersedeUnused(N));
    EXPECT_EQ(onDisk(file), before);

    // An unknown id changes nothing (and still rewrites).
    run(store.supersedeUnused(tokenId(99)));
    EXPECT_EQ(onDisk(file), before);
}

TEST_F(TokenLifecycleTest, NoteAnswerKeepsTheFirstOfEachKind)
{
    seed(file, {record(A, {grant("a")}, TokenState::active)});
    clock = T0 + 1;
    // true stamps answeredHereAt and false stamps answeredElsewhereAt, each once.
    run(store.noteAnswer(A, true));
    const auto print = FileUtil::fingerprint(file);
    clock = T0 + 2;
    run(store.noteAnswer(A, true));
    EXPECT_EQ(FileUtil::fingerprint(file), print); // nothing to set: no rewrite
    run(store.noteAnswer(A, false));
    // An unknown id is passed over without an error.
    run(store.noteAnswer(tokenId(99), false));
    const auto r = onDisk(file)[0];
    // Still the time of the first call; the repeat at T0 + 2 did not move it.
    EXPECT_EQ(r.answeredHereAt, T0 + 1);
    EXPECT_EQ(r.answeredElsewhereAt, T0 + 2);
}

TEST_F(TokenLifecycleTest, RevokeAndRevokeBot)
{
    seed(file, {record(A, {grant("a", "1"), grant("b"), grant("a", "2")}, TokenState::active),
                record(B, {grant("a")}), record(C, {grant("a")}, TokenState::retired), record(E, {grant("c")})});
    clock = T0 + 3;
    // Matches by bot key whatever the session, so both "a" grants of the first record go. That
    // record still has "b" and is only narrowed, while B has nothing left and retires.
    const auto revoked = run(store.revokeBot("a"));
    EXPECT_EQ(revoked.retired, std::vector<std::string>{B});
    EXPECT_EQ(revoked.narrowed, std::vector<std::string>{A});
    auto records = onDisk(file);
    EXPECT_EQ(records[0].bots, std::vector<BotGrant>{grant("b")});
    EXPECT_EQ(records[0].state, TokenState::active);
    EXPECT_EQ(records[1].state, TokenState::retired);
    EXPECT_EQ(records[1].retiredAt, T0 + 3);
    EXPECT_EQ(records[1].bots, std::vector<BotGrant>{});
    // Retired records are neither changed nor listed.
    EXPECT_EQ(records[2], record(C, {grant("a")}, TokenState::retired));
    EXPECT_EQ(records[3], record(E, {grant("c")}));

    EXPECT_TRUE(run(store.revoke(E)));
    clock = T0 + 4;
    // Revoking a retired token succeeds again and moves retiredAt on to the later time. Only an
    // unknown id gives false.
    EXPECT_TRUE(run(store.revoke(E)));
    EXPECT_FALSE(run(store.revoke(tokenId(99))));
    records = onDisk(file);
    EXPECT_EQ(records[3].state, TokenState::retired);
    EXPECT_EQ(records[3].retiredAt, T0 + 4);
}

TEST_F(TokenLifecycleTest, SetBotsRules)
{
    auto probe = record(B, {grant("a")});
    probe.kind = TokenKind::probe;
    auto lab = record(C, {grant("a")});
    lab.kind = TokenKind::lab;
    // One more than the limit of nine.
    std::vector<BotGrant> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(grant("b" + std::to_string(i)));
    seed(file, {record(A, {grant("a")}, TokenState::retired), probe, lab, record(S, {grant("a")}, TokenState::active),
                replacing(record(E, {grant("a"), grant("b")}), S)});
    const auto before = test::slurp(file);

    // E replaces S, which is active and answers for "a", so E may not lose that grant. Offering
    // "a" with another session counts as losing it, because a grant is matched by key and session
    // together.
    const struct {
        std::string id;
        std::vector<BotGrant> bots;
        std::string error;
    } cases[] = {
        {A, {grant("a")}, "no such usable token: " + A},
        {tokenId(99), {grant("a")}, "no such usable token: " + tokenId(99)},
        {B, {grant("a")}, "test Shortcuts have no bot set to edit"},
        {C, {grant("a")}, "test Shortcuts have no bot set to edit"},
        {E, {grant("b")}, "this Shortcut replaces token " + S + ", which answers for bot \"a\"; drop it there first"},
        {E, {grant("a", "2"), grant("b")},
         "this Shortcut replaces token " + S + ", which answers for bot \"a\"; drop it there first"},
        {E, {}, "a Shortcut needs at least one bot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf([&] { run(store.setBots(c.id, c.bots)); }), c.error) << c.id;
    EXPECT_EQ(test::slurp(file), before);

    // The bot-set check comes before the lock.
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // The lock is held here, so getting the count message instead of a timeout shows which check
    // comes first.
    EXPECT_EQ(messageOf([&] { run(store.setBots(E, ten)); }), "a Shortcut can answer for at most 9 bots");
    ::close(held);

    // "b" may go since S does not grant it, and the bots are stored in the order given.
    run(store.setBots(E, {grant("c"), grant("a")}));
    EXPECT_EQ(onDisk(file)[4].bots, (std::vector<BotGrant>{grant("c"), grant("a")}));
}

TEST_F(TokenLifecycleTest, SetBotsReachesPendingSuccessors)
{
    // E is live; S1 replaces E, S2 replaces S1 (both pending); a retired and a used-up one do not count.
    const std::string S1 = tokenId(0x51), S2 = tokenId(0x52), R = tokenId(0x53);
    // S2 stands before S1 in the file although it comes after it in the chain, so the walk cannot
    // rely on file order.
    seed(file, {record(E, {grant("a"), grant("b")}, TokenState::active),
                replacing(record(S2, {grant("b"), grant("x")}), S1),
                replacing(record(S1, {grant("a"), grant("b"), grant("y")}), E),
                replacing(record(R, {grant("a"), grant("b")}, TokenState::retired), E)});
    // Going from {a, b} to {c, a} removes b and adds c, and this difference, not the new set, is
    // passed on to the successors.
    run(store.setBots(E, {grant("c"), grant("a")}));
    auto records = onDisk(file);
    EXPECT_EQ(records[0].bots, (std::vector<BotGrant>{grant("c"), grant("a")}));
    // S1 had a, b, y: b goes and c is appended, while its own y stays.
    EXPECT_EQ(records[2].bots, (std::vector<BotGrant>{grant("a"), grant("y"), grant("c")}));
    // S2 had b and x, and is reached through S1. It ends with x and c and does not gain the a that
    // it never had.
    EXPECT_EQ(records[1].bots, (std::vector<BotGrant>{grant("x"), grant("c")}));
    EXPECT_EQ(records[3].bots, (std::vector<BotGrant>{grant("a"), grant("b")}));

    // A successor that would get a tenth bot fails the whole edit.
    std::vector<BotGrant> nine;
    for (int i = 1; i <= 9; ++i)
        nine.push_back(grant("n" + std::to_string(i)));
    // E itself would end with two bots, but adding z to the nine of its successor makes ten.
    seed(file, {record(E, {grant("n1")}, TokenState::active), replacing(record(S, nine), E)});
    const auto before = test::slurp(file);
    EXPECT_EQ(messageOf([&] { run(store.setBots(E, {grant("n1"), grant("z")})); }),
              "a Shortcut can answer for at most 9 bots");
    EXPECT_EQ(test::slurp(file), before);
    // The refused edit must not linger in memory either, not even the part for E that was within
    // the limit.
    EXPECT_EQ(store.records(), onDisk(file));
}

TEST_F(TokenLifecycleTest, ExpirePendingAtItsAgeLimit)
{
    // The limit is inclusive: A is exactly a week old and goes, B is one millisecond younger and
    // stays. Use or any state other than pending exempts a record, however old it is.
    seed(file, {record(A, {grant("a")}, TokenState::pending, T0 - weekMs),
                record(B, {grant("a")}, TokenState::pending, T0 - weekMs + 1),
                used(record(C, {grant("a")}, TokenState::pending, T0 - 2 * weekMs)),
                record(E, {grant("a")}, TokenState::active, T0 - 9 * weekMs),
                record(S, {grant("a")}, TokenState::retired, T0 - 9 * weekMs),
                record(tokenId(0x77), {grant("a")}, TokenState::pending, T0 - 3 * weekMs)});
    // Expired ids come back in file order, and their records are removed from the file instead of
    // being marked as retired.
    EXPECT_EQ(run(store.expirePending()), (std::vector<std::string>{A, tokenId(0x77)}));
    std::vector<std::string> left;
    for (const auto& r : onDisk(file))
        left.push_back(r.id);
    EXPECT_EQ(left, (std::vector<std::string>{B, C, E, S}));

    // Only the expired record goes, not another that happens to carry the same id.
    const auto keeper = record(A, {grant("b")}, TokenState::active, T0 - 9 * weekMs);
    seed(file, {record(A, {grant("a")}, TokenState::pending, T0 - weekMs), keeper});
    EXPECT_EQ(run(store.expirePending()), std::vector<std::string>{A});
    EXPECT_EQ(onDisk(file), std::vector<TokenRecord>{keeper});
}

TEST_F(TokenLifecycleTest, QueriesImportAndList)
{
    seed(file, {record(A, {grant("a")}), record(B, {grant("a")}, TokenState::active),
                record(C, {grant("a")}, TokenState::pending, T0 - weekMs), record(E, {grant("a")}, TokenState::retired)});
    // Nothing is loaded after the seed, so these queries have to look at the file themselves,
    // unlike list() below.
    EXPECT_TRUE(store.isPendingUsable(A));
    EXPECT_FALSE(store.isPendingUsable(B));
    EXPECT_FALSE(store.isPendingUsable(C));
    EXPECT_FALSE(store.isPendingUsable(tokenId(99)));
    EXPECT_TRUE(store.grants(B, grant("a")));
    EXPECT_FALSE(store.grants(B, grant("a", "2")));
    // C passed its age limit while pending, so it grants nothing although its record is still in
    // the file.
    EXPECT_FALSE(store.grants(C, grant("a")));
    EXPECT_FALSE(store.grants(E, grant("a")));

    // list() shows memory: another writer's change appears after refresh().
    const auto listed = store.list();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[1], store.records()[1].info());
    seed(file, {record(A, {grant("a")})});
    EXPECT_EQ(store.list().size(), 4u);
    store.refresh();
    EXPECT_EQ(store.list().size(), 1u);

    // Import only into an empty store; retired records count.
    seed(file, {record(E, {grant("a")}, TokenState::retired)});
    EXPECT_EQ(messageOf([&] { run(store.importRecords({record(A, {grant("a")})})); }), "the token store is not empty");
    // With the file gone the store counts as empty again, whatever it held in memory.
    std::filesystem::remove(file);
    const std::vector<TokenRecord> imported{record(B, {grant("b")}, TokenState::active), record(A, {grant("a")})};
    run(store.importRecords(imported));
    // Records are imported as given, with their states and in their order.
    EXPECT_EQ(onDisk(file), imported);
}

} // namespace
} // namespace velmora
