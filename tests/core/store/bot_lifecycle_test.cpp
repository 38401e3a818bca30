/*
 * Exercises the operations that span the configuration, state and token files: adding, changing
 * and removing bots, issuing tokens and checking them. Tests write starting content straight to
 * disk, call the lifecycle object, then read the files back through new stores. Much of the
 * checking concerns config.json's lock: which refusals come before it, what runs while it is held,
 * and that it is free again afterwards. Failed steps are also provoked, to show what stays on disk
 * and that a repeated call can finish the work.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/store/bot_lifecycle.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "store_test_util.hpp"
#include "support/second_process.hpp"
#include "token_test_util.hpp"

namespace velmora {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The lifecycle object shares its three stores with the fixture, so a test can change state behind
// it. Members are built in the order of declaration: the paths and the clock have to come before
// the stores that use them, and the stores before the lifecycle object.
class BotLifecycleTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path configFile = dir / "config.json";
    fs::path stateFile = dir / "state.json";
    fs::path tokenFile = dir / "tokens.json";
    // The stores' callbacks read this field when called, so assigning to it moves the time for
    // both the state and the token store.
    double clock = T0;
    std::shared_ptr<ConfigStore> config = std::make_shared<ConfigStore>(configFile);
    std::shared_ptr<StateStore> state = std::make_shared<StateStore>(stateFile, [this] { return clock; });
    std::shared_ptr<TokenStore> tokens =
        std::make_shared<TokenStore>(tokenFile, dir / "Shortcuts", [this] { return clock; });
    BotLifecycle life{config, state, tokens};

    // Writes the file directly and leaves the long-lived store alone, so the code under test has
    // to notice the change by itself. It replaces the whole configuration: bots not listed are
    // gone.
    void configure(const std::vector<Bot>& bots)
    {
        ConfigData d;
        for (const auto& b : bots)
            d.bots[b.key] = b.entry();
        FileUtil::writeJSON(configFile, d);
    }
    // Loads a new store each time, so the answer is what is on disk and not what the shared store
    // remembers. The cursor helper below does the same.
    std::optional<Bot> configured(const std::string& key) { return ConfigStore(configFile).load().bot(key); }
    std::optional<Cursor> cursor(const std::string& key) { return StateStore(stateFile).load().cursor(key); }
    // Whether another holder could take config.json's lock right now.
    bool configLockFree()
    {
        // An flock belongs to the open file description, so this second open conflicts with a lock
        // held elsewhere in the same process. Closing the descriptor drops the lock again if it
        // was obtained. A failed open reads as not free.
        const int fd = ::open((configFile.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }
};

TEST_F(BotLifecycleTest, AddStoresTheCursorThenTheBot)
{
    // Left by an earlier session, 77, with higher positions than the new ones, so a merge that
    // kept the larger values would be noticed.
    run(state->setCursor("kitchen", "90", "95", "77", false));
    clock = T0 + 1;
    run(life.add(bot("kitchen", "11", "Kitchen"), "5", "9"));
    EXPECT_EQ(configured("kitchen"), bot("kitchen", "11", "Kitchen"));
    // The cursor of an earlier session under the same key is replaced, not kept.
    EXPECT_EQ(cursor("kitchen"), (Cursor{"5", "9", T0 + 1, "11"}));

    // A bot the configuration refuses leaves both files as they were.
    const auto configBefore = slurp(configFile);
    // The two refusals have different causes: session 11 already belongs to "kitchen", and "Hall"
    // has a capital letter. Neither may leave a new cursor behind.
    const auto stateBefore = slurp(stateFile);
    EXPECT_EQ(messageOf([&] { run(life.add(bot("hall", "11"), "1", "1")); }),
              "session 11 is already configured as bot \"kitchen\"");
    EXPECT_EQ(messageOf([&] { run(life.add(bot("Hall", "12"), "1", "1")); }),
              "bot key must be 1-32 chars: a-z, 0-9, '-'");
    EXPECT_EQ(slurp(configFile), configBefore);
    EXPECT_EQ(slurp(stateFile), stateBefore);
    EXPECT_TRUE(configLockFree());
}

TEST_F(BotLifecycleTest, RenameSetStrictAndOtherNames)
{
    configure({bot("a", "1", "Alpha")});
    const auto before = slurp(configFile);
    // Three emoji joined by two zero-width joiners: five code points and 18 bytes, but one
    // character to a reader.
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    // 1 + 59 = 60 characters, although it is 77 bytes long. It is accepted further down, and one
    // more letter is refused, so the limit counts visible characters.
    const std::string sixty = family + std::string(59, 'x');

    for (const std::string& name : {std::string(), std::string(" \n\t"), std::string(61, 'x'), sixty + "y"})
        EXPECT_EQ(messageOf([&] { run(life.rename("a", name)); }), "a bot name has 1-60 characters") << name;
    EXPECT_EQ(slurp(configFile), before);

    const auto aliasError = [&](std::vector<std::string> names) {
        return messageOf([&] { run(life.setAliases("a", names)); });
    };
    const std::vector<std::string> six{"one", "two", "three", "four", "five", "six"};
    // Breaks two rules at once: six names, the last without a letter. The error about letters
    // wins, so the names are checked before they are counted.
    auto sixWithMute = six;
    sixWithMute[5] = "?!";
    EXPECT_EQ(aliasError(six), "a bot has at most 5 other names");
    EXPECT_EQ(aliasError(sixWithMute), "a name needs letters or characters Siri can hear");
    // Names are compared without case and punctuation, since they are meant to be spoken: "Living
    // room" and "living-room" are the same name.
    EXPECT_EQ(aliasError({"Kitchen", "kitchen!"}), "a name is listed twice");
    EXPECT_EQ(aliasError({"Living room", "living-room"}), "a name is listed twice");
    EXPECT_EQ(aliasError({"..."}), "a name needs letters or characters Siri can hear");
    // A blank other name gets the error about letters, while a blank bot name gets the one about
    // length.
    EXPECT_EQ(aliasError({"ok", " "}), "a name needs letters or characters Siri can hear");
    EXPECT_EQ(aliasError({std::string(61, 'x')}), "a bot name has 1-60 characters");
    EXPECT_EQ(slurp(configFile), before);

    // Unknown keys: false, nothing written.
    EXPECT_FALSE(run(life.rename("zz", "Name")));
    EXPECT_FALSE(run(life.setStrict("zz", false)));
    EXPECT_FALSE(run(life.setAliases("zz", {"x"})));
    EXPECT_EQ(slurp(configFile), before);

    // Surrounding white space is trimmed before counting, otherwise this name would be over 60.
    EXPECT_TRUE(run(life.rename("a", "  " + sixty + "\n")));
    EXPECT_TRUE(run(life.setStrict("a", false)));
    EXPECT_TRUE(run(life.setAliases("a", {" Kitchen ", "Küche"})));
    auto expected = bot("a", "1", sixty);
    expected.strictEcho = false;
    expected.aliases = {"Kitchen", "Küche"};
    EXPECT_EQ(configured("a"), expected);
    // An empty list is a valid change and clears the names.
    EXPECT_TRUE(run(life.setAliases("a", {})));
    EXPECT_EQ(configured("a")->aliases, std::vector<std::string>{});
}

TEST_F(BotLifecycleTest, TextThatIsNotUTF8IsRefusedBeforeAnyLock)
{
    configure({bot("a", "1", "Alpha")});
    // Loads the shared store, so that the end of the test can show that the refusals left its
    // memory unchanged too.
    config->load();
    const auto before = slurp(configFile);
    auto styled = bot("b", "2", "Bravo");
    // FE never occurs in UTF-8. The lone C3 below is the start of a two-byte character without its
    // second byte.
    styled.style = StyleHint::custom("brief \xFE");
    auto aliased = bot("b", "2", "Bravo");
    aliased.aliases = {"ok", "\xC3"};
    const std::string name = "a bot name must be valid UTF-8 text";
    const struct {
        const char* what;
        std::function<void()> call;
        std::string error;
    } cases[] = {
        {"rename", [&] { run(life.rename("a", "Alpha \xFF")); }, name},
        {"other names", [&] { run(life.setAliases("a", {"Kitchen", "K\xFC" "che"})); }, name},
        {"add with a bad name", [&] { run(life.add(bot("b", "2", "\xFF"), "1", "1")); }, name},
        {"add with a bad other name", [&] { run(life.add(aliased, "1", "1")); }, name},
        {"add with a bad style", [&] { run(life.add(styled, "1", "1")); }, "a bot's style must be valid UTF-8 text"},
    };
    // Held elsewhere: a check under the lock would time out instead.
    const int held = ::open((configFile.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock stays held through all the cases, so getting the text error shows that the check
    // did not need it.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    for (const auto& c : cases)
        EXPECT_EQ(messageOf(c.call), c.error) << c.what;
    ::close(held);
    EXPECT_EQ(slurp(configFile), before);
    // Asks the shared store and not the disk: the bad name was not applied, and "b" was not added,
    // in memory either.
    EXPECT_EQ(config->bot("a"), bot("a", "1", "Alpha"));
    EXPECT_EQ(config->bot("b"), std::nullopt);
}

TEST_F(BotLifecycleTest, RemoveGoesTokensThenCursorThenBot)
{
    configure({bot("a", "1"), bot("b", "2")});
    run(state->setCursor("a", "1", "1", "1", false));
    run(state->setCursor("b", "1", "1", "2", false));
    // Token 1 answers for "a" alone and is retired with it. Token 2 also serves "b", so it must
    // survive with one grant less.
    seed(tokenFile, {record(tokenId(1), {grant("a")}, TokenState::active),
                     record(tokenId(2), {grant("a"), grant("b", "2")})});

    // Equal fingerprints show that none of the three files was rewritten, not even with the same
    // bytes.
    const auto prints = [&] {
        return FileUtil::fingerprint(configFile) + FileUtil::fingerprint(stateFile) + FileUtil::fingerprint(tokenFile);
    };
    const auto before = prints();
    EXPECT_EQ(run(life.remove("zz")), std::nullopt);
    EXPECT_EQ(prints(), before);

    // The state file's lock cannot be opened: the tokens are revoked, the bot stays.
    fs::remove(stateFile.string() + ".lock");
    // A directory at the lock's path is what makes the second step fail, after the tokens and
    // before the bot.
    fs::create_directory(stateFile.string() + ".lock");
    EXPECT_NE(messageOf([&] { run(life.remove("a")); }), "");
    EXPECT_EQ(onDisk(tokenFile)[0].state, TokenState::retired);
    // The bot has to stay until the end: it is what a second remove finds. Were it deleted first,
    // a failure would leave tokens and a cursor that the same call could no longer clean up.
    EXPECT_TRUE(configured("a"));
    EXPECT_TRUE(cursor("a"));
    EXPECT_TRUE(configLockFree());

    // A second remove completes the job.
    fs::remove(stateFile.string() + ".lock");
    // The result is empty because the first, failed call had already revoked the tokens; it lists
    // what this call changed.
    EXPECT_EQ(run(life.remove("a")), RevokedBot{});
    EXPECT_FALSE(configured("a"));
    EXPECT_FALSE(cursor("a"));
    EXPECT_TRUE(configured("b"));
    EXPECT_TRUE(cursor("b"));

    // Token 3 has no other bot and is reported in the first list. Token 4 keeps a grant and is
    // reported in the second.
    seed(tokenFile, {record(tokenId(3), {grant("b", "2")}), record(tokenId(4), {grant("a"), grant("b", "2")})});
    EXPECT_EQ(run(life.remove("b")), (RevokedBot{{tokenId(3)}, {tokenId(4)}}));
    EXPECT_EQ(onDisk(tokenFile)[1].bots, std::vector<BotGrant>{grant("a")});
}

TEST_F(BotLifecycleTest, IssueForChecksTheBotsUnderTheConfigurationLock)
{
    configure({bot("a", "1", "Alpha"), bot("b", "2", "Beta")});
    // Tells whether the body was entered; the refusals below must happen without running it.
    bool ran = false;
    const auto body = [&](std::vector<Bot> bots) -> asio::awaitable<IssuedToken> {
        ran = true;
        // The lock is held while the body runs, so a bot cannot be removed or changed between the
        // check and the issue by a process that respects the lock.
        EXPECT_FALSE(configLockFree());
        std::vector<BotGrant> grants;
        for (const auto& b : bots)
            grants.push_back(BotGrant{b.key, b.sessionId});
        EXPECT_EQ(bots.front().name, "Alpha");
        co_return co_await tokens->issue({.bots = grants, .label = "Kitchen"});
    };
    // Given under its old name: the body sees the configured one.
    const auto issued = run(life.issueFor<IssuedToken>({bot("a", "1", "Old name"), bot("b", "2")}, body));
    EXPECT_TRUE(ran);
    EXPECT_EQ(onDisk(tokenFile).at(0).bots, (std::vector<BotGrant>{grant("a"), grant("b", "2")}));
    EXPECT_EQ(onDisk(tokenFile).at(0).id, issued.id);

    ran = false;
    const auto before = slurp(tokenFile);
    // "b" exists, but with session 2 and not 3. A changed session counts like a missing bot, and
    // one bad entry refuses the whole request although "a" is fine.
    EXPECT_EQ(messageOf([&] { run(life.issueFor<IssuedToken>({bot("a", "1"), bot("b", "3")}, body)); }),
              "bot \"b\" was removed or changed meanwhile; nothing was issued");
    EXPECT_EQ(messageOf([&] { run(life.issueFor<IssuedToken>({bot("c", "3")}, body)); }),
              "bot \"c\" was removed or changed meanwhile; nothing was issued");
    EXPECT_FALSE(ran);
    EXPECT_EQ(slurp(tokenFile), before);
    EXPECT_TRUE(configLockFree());

    // Starts at a value the body cannot produce here, so 0 afterwards shows that it ran with an
    // empty list.
    std::size_t seen = 99;
    run(life.issueFor<void>({}, [&](std::vector<Bot> bots) -> asio::awaitable<void> {
        seen = bots.size();
        co_return;
    }));
    EXPECT_EQ(seen, 0u);
}

TEST_F(BotLifecycleTest, SetBotsUsesTheConfiguredSessions)
{
    configure({bot("a", "1"), bot("b", "2")});
    seed(tokenFile, {record(tokenId(1), {grant("a")}, TokenState::active)});
    // The grants are stored in the order given, not sorted by key: "b" comes first here and in the
    // file.
    run(life.setBots(tokenId(1), {bot("b", "2"), bot("a", "1")}));
    EXPECT_EQ(onDisk(tokenFile)[0].bots, (std::vector<BotGrant>{grant("b", "2"), grant("a")}));
    // The configured session of "a" is 1, so the request is refused and the earlier set stays.
    EXPECT_EQ(messageOf([&] { run(life.setBots(tokenId(1), {bot("a", "5")})); }),
              "bot \"a\" was removed or changed meanwhile; nothing was issued");
    EXPECT_EQ(onDisk(tokenFile)[0].bots, (std::vector<BotGrant>{grant("b", "2"), grant("a")}));

    // A bad set fails at once, without waiting for config.json's lock (held here by another
    // holder), and before the bots are looked up.
    std::vector<Bot> ten;
    // None of these keys is configured. Getting the error about the number and not the one about a
    // removed bot shows which check comes first.
    for (int i = 0; i < 10; ++i)
        ten.push_back(bot("n" + std::to_string(i), std::to_string(100 + i)));
    const struct {
        std::vector<Bot> bots;
        std::string error;
    } cases[] = {
        {{}, "a Shortcut needs at least one bot"},
        {ten, "a Shortcut can answer for at most 9 bots"},
        {{bot("a", "1"), bot("a", "1")}, "a bot appears twice in this Shortcut's set"},
    };
    const int held = ::open((configFile.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    for (const auto& c : cases)
        EXPECT_EQ(messageOf([&] { run(life.setBots(tokenId(1), c.bots)); }), c.error) << c.bots.size();
    ::close(held);
    EXPECT_EQ(onDisk(tokenFile)[0].bots, (std::vector<BotGrant>{grant("b", "2"), grant("a")}));
}

TEST_F(BotLifecycleTest, AdmitAgainstTheConfiguredSessions)
{
    const std::string id = tokenId(1);
    seed(tokenFile, {record(id, {grant("a")})});
    // Leaves out the use flag unless a case asks for it, so the other checks do not count as a use
    // of the token.
    const auto admit = [&](std::optional<std::string> botKey, bool use = false) {
        return run(life.admit(tokenOf(id), std::move(botKey), std::nullopt, TokenKind::ask, use));
    };

    // No bots configured: the grant is not live.
    EXPECT_EQ(admit(std::nullopt), VerifyResult::invalid());

    configure({bot("a", "1"), bot("b", "2")});
    // "b" is configured but the token has no grant for it: forbidden. A token without a live grant
    // is invalid instead.
    EXPECT_EQ(admit("b"), VerifyResult::forbidden());
    clock = T0 + 3;
    // With the flag set, the time of use is written to the token file: T0 + 3, from the clock
    // moved just before.
    const auto ok = admit("a", true);
    ASSERT_TRUE(ok.isOK());
    EXPECT_EQ(ok.bot(), grant("a"));
    EXPECT_EQ(onDisk(tokenFile)[0].usedAt, T0 + 3);

    // The bot now points at another session: the configuration is reread and the token refused.
    configure({bot("a", "5")});
    EXPECT_EQ(admit("a"), VerifyResult::invalid());
    EXPECT_TRUE(configLockFree());
}

TEST_F(BotLifecycleTest, AdmitWaitsForAChangeAnotherProcessMakesUnderTheConfigLock)
{
    const std::string id = tokenId(1);
    configure({bot("a", "1")});
    seed(tokenFile, {record(id, {grant("a")}, TokenState::active)});
    // Another process holds config.json's lock while it removes the bot.
    std::optional<FileLock> held;
    test::SecondProcess other(
        [&] {
            held.emplace(run(FileLock::acquire(configFile, 0)));
            return true;
        },
        [&] {
            // Gives the check below time to reach the lock while it is still held. Released at
            // once, the lock might never make it wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ConfigStore changing(configFile);
            // Loaded while the lock is held, so the removal starts from the current file. The
            // release comes after the write, so a waiter cannot see the old content.
            changing.load();
            changing.removeBot("a");
            held->release();
        });
    ASSERT_TRUE(other.ready());
    // The check waits for the change and sees it: the token's bot is gone.
    EXPECT_EQ(run(life.admit(tokenOf(id), "a", std::nullopt, TokenKind::ask, false)), VerifyResult::invalid());
    EXPECT_TRUE(other.finish());
}

TEST_F(BotLifecycleTest, TakeOverWithTheBotsCurrentSession)
{
    const std::string id = tokenId(1);
    // Writes the token afresh, and so pending again, since a successful take-over makes it active.
    const auto fresh = [&](std::vector<BotGrant> bots) { seed(tokenFile, {record(id, std::move(bots))}); };
    configure({bot("a", "1")});

    fresh({grant("a")});
    auto print = FileUtil::fingerprint(tokenFile);
    EXPECT_FALSE(run(life.takeOver(id, "gone", {})));
    EXPECT_EQ(FileUtil::fingerprint(tokenFile), print);

    // The token was granted for session 9 and the bot now has session 1. The take-over is refused
    // and the token stays pending.
    fresh({grant("a", "9")});
    EXPECT_FALSE(run(life.takeOver(id, "a", {})));
    EXPECT_EQ(onDisk(tokenFile)[0].state, TokenState::pending);

    // Without a bot the token store is asked with no grant.
    EXPECT_TRUE(run(life.takeOver(id, std::nullopt, {})));
    EXPECT_EQ(onDisk(tokenFile)[0].state, TokenState::active);

    fresh({grant("a")});
    // The callback can veto: false leaves the token as it was, so the next call, with true, still
    // succeeds on it.
    EXPECT_FALSE(run(life.takeOver(id, "a", [] { return false; })));
    EXPECT_TRUE(run(life.takeOver(id, "a", [] { return true; })));
    EXPECT_EQ(onDisk(tokenFile)[0].state, TokenState::active);
    EXPECT_TRUE(configLockFree());
}

TEST_F(BotLifecycleTest, StillGranted)
{
    // The answer needs an active token that carries the grant and a configured bot with the same
    // session.
    const std::string id = tokenId(1);
    configure({bot("a", "1"), bot("b", "2")});
    seed(tokenFile, {record(id, {grant("a"), grant("b", "7")}, TokenState::active),
                     record(tokenId(2), {grant("a")}, TokenState::retired)});
    EXPECT_TRUE(life.stillGranted(id, grant("a")));
    EXPECT_FALSE(life.stillGranted(id, grant("b", "7"))); // the bot has another session now
    EXPECT_FALSE(life.stillGranted(tokenId(2), grant("a")));
    EXPECT_FALSE(life.stillGranted(tokenId(3), grant("a")));
    configure({bot("b", "2")});
    EXPECT_FALSE(life.stillGranted(id, grant("a")));
    // Once the bot is back with its old session the grant counts again: the answer follows the
    // file and is not remembered.
    configure({bot("a", "1")});
    EXPECT_TRUE(life.stillGranted(id, grant("a")));
    // An unreadable file means "not granted" and not an exception. The configuration is repaired
    // before the token file is broken, so each is tested alone.
    spit(configFile, "{");
    EXPECT_FALSE(life.stillGranted(id, grant("a")));
    configure({bot("a", "1")});
    spit(tokenFile, "{");
    EXPECT_FALSE(life.stillGranted(id, grant("a")));
}

} // namespace
} // namespace velmora
