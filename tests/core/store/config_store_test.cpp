/*
 * Pins down how config.json is read, checked, changed and written. The store keeps a copy in
 * memory together with the fingerprint of the file it came from; a refresh compares fingerprints
 * and rereads when they differ. Bot changes are written by their caller, who takes the lock where
 * processes compete, while settings changes take the lock and reread by themselves. The last test
 * runs both kinds of change from two processes at once and counts lost updates.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/store/config_store.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "store_test_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using test::run;
using test::slurp;
using test::spit;

// The exact form the store writes: sorted keys, two spaces of indent and a final newline. "b" has
// a null style and "c" has none at all; the two mean different things, so both spellings have to
// survive a rewrite.
const char* const canonicalConfig = R"({
  "bots": {
    "a-1": {
      "aliases": [
        "Alpha",
        "First one"
      ],
      "name": "Alpha",
      "sessionId": "0042",
      "strictEcho": false,
      "style": "Be brief."
    },
    "b": {
      "name": "Beta",
      "sessionId": "7",
      "strictEcho": true,
      "style": null
    },
    "c": {
      "name": "Gamma",
      "sessionId": "8",
      "strictEcho": true
    }
  },
  "settings": {
    "port": 9000,
    "usageCounts": true
  }
}
)";

using test::bot;

using test::messageOf;

class ConfigStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path file = dir / "config.json";
};

TEST_F(ConfigStoreTest, CanonicalFileRoundTripsByteForByte)
{
    spit(file, canonicalConfig);
    ConfigStore store(file);
    store.load();
    ASSERT_EQ(store.bots().size(), 3u);
    EXPECT_EQ(store.bot("a-1")->style, StyleHint::custom("Be brief."));
    EXPECT_EQ(store.bot("a-1")->aliases, (std::vector<std::string>{"Alpha", "First one"}));
    EXPECT_FALSE(store.bot("a-1")->strictEcho);
    EXPECT_EQ(store.bot("b")->style, StyleHint::none());
    EXPECT_EQ(store.bot("c")->style, StyleHint::standard());
    EXPECT_EQ(store.settings().port, 9000);
    // An empty patch still writes the file, which makes it a plain read and write of everything.
    run(store.putSettings(SettingsPatch{}));
    EXPECT_EQ(slurp(file), canonicalConfig);
}

TEST_F(ConfigStoreTest, NullMissingAndUnknownMembersReadAsTheFormatSays)
{
    // Unknown members ("version", "colour") are dropped on the next write. Null settings become an
    // empty object, and a null strictEcho reads as true and is written out.
    spit(file, R"({"version": 3, "settings": null, "bots": {
        "c": {"name": "Gamma", "sessionId": "8", "strictEcho": null, "aliases": null, "colour": "red"},
        "d": {"name": "Delta", "sessionId": "9", "style": ""}}})");
    ConfigStore store(file);
    store.load();
    EXPECT_TRUE(store.bot("c")->strictEcho);
    EXPECT_TRUE(store.bot("c")->aliases.empty());
    // An empty style is a style of its own, not the standard one that a missing member stands for.
    EXPECT_EQ(store.bot("d")->style, StyleHint::custom(""));
    EXPECT_NE(store.bot("d")->style, StyleHint::standard());
    run(store.putSettings(SettingsPatch{}));
    EXPECT_EQ(slurp(file), R"({
  "bots": {
    "c": {
      "name": "Gamma",
      "sessionId": "8",
      "strictEcho": true
    },
    "d": {
      "name": "Delta",
      "sessionId": "9",
      "strictEcho": true,
      "style": ""
    }
  },
  "settings": {}
}
)");
}

TEST_F(ConfigStoreTest, UndecodableFilesFailWholeAndKeepThePreviousContent)
{
    spit(file, canonicalConfig);
    ConfigStore store(file);
    store.load();
    // Taken after the good load; each failed load below must leave it and the three bots in place.
    const std::string print = store.fingerprint();
    const char* bad[] = {
        R"({"bots": {"x": {"sessionId": "1"}}})",                      // no name
        R"({"bots": {"x": {"name": "X", "sessionId": 1}}})",           // session not a string
        R"({"bots": {"x": {"name": "X", "sessionId": "1", "style": 5}}})",
        R"({"bots": {"x": {"name": "X", "sessionId": "1", "aliases": "X"}}})",
        R"({"bots": {"x": {"name": "X", "sessionId": "1", "strictEcho": "yes"}}})",
        R"({"bots": []})",
        R"({"settings": {"port": "80"}})",
        R"([])",
        "",
        "{",
    };
    for (const char* text : bad) {
        spit(file, text);
        // Valid JSON of the wrong shape gets the same message as broken JSON. Nothing is taken
        // over in part: a file with one bad bot is refused whole.
        EXPECT_EQ(messageOf([&] { store.load(); }), file.string() + " is not valid JSON") << text;
        EXPECT_EQ(store.bots().size(), 3u);
        EXPECT_EQ(store.fingerprint(), print);
    }
}

TEST_F(ConfigStoreTest, KeysAndSessionIdsAreValidatedKeyFirst)
{
    const std::string keyError = "bot key must be 1-32 chars: a-z, 0-9, '-'";
    const std::string sessionError = "session id must be numeric";
    // An empty error means accepted. Leading zeros are fine in a session id, which is text. A
    // trailing newline spoils a key, and the last row, wrong in both parts, reports the key.
    const struct {
        std::string key;
        std::string session;
        std::string error;
    } cases[] = {
        {"a", "1", ""},
        {"7", "1", ""},
        {"a-b", "1", ""},
        {std::string(32, 'z'), "1", ""},
        {"x", "007", ""},
        {"", "1", keyError},
        {"-a", "1", keyError},
        {"Ab", "1", keyError},
        {"a_b", "1", keyError},
        {"a b", "1", keyError},
        {std::string(33, 'z'), "1", keyError},
        {"ab\n", "1", keyError},
        {"x", "", sessionError},
        {"x", "12a", sessionError},
        {"x", "-12", sessionError},
        {"x", "1.5", sessionError},
        {"X", "1.5", keyError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { bot(c.key, c.session).validate(); }), c.error) << c.key << " " << c.session;
        // The separate key check has to agree with validate(): a row with a session error still
        // has a valid key.
        EXPECT_EQ(Bot::isValidKey(c.key), c.error != keyError) << c.key;
    }
}

TEST_F(ConfigStoreTest, BotsAreAdmittedByKeyAndSession)
{
    ConfigStore store(file);
    store.load();
    // A file may hold two bots of one session (keys and sessions are not checked on reading).
    spit(file, R"({"bots": {"b": {"name": "B", "sessionId": "100"}, "a": {"name": "A", "sessionId": "100"}}})");
    store.load();

    // Two bots have session 100 and the message names "a", the first by key, although the file
    // lists "b" first.
    EXPECT_EQ(messageOf([&] { store.putBot(bot("c", "100")); }), R"(session 100 is already configured as bot "a")");
    EXPECT_EQ(messageOf([&] { store.putBot(bot("b", "200")); }),
              R"(bot key "b" already belongs to session 100; choose another key)");

    // Same key and same session: an update of the existing bot, not a new one. It is still refused
    // as long as "a" has that session, and accepted once "a" is removed.
    Bot renamed = bot("b", "100", "Bee");
    renamed.strictEcho = false;
    renamed.style = StyleHint::none();
    renamed.aliases = {"Buzz"};
    EXPECT_THROW(store.putBot(renamed), StoreError);  // "a" shares the session
    EXPECT_TRUE(store.removeBot("a"));
    store.putBot(renamed);
    EXPECT_EQ(store.bot("b"), renamed);
    EXPECT_EQ(ConfigStore(file).load().bot("b"), renamed);
}

TEST_F(ConfigStoreTest, BotsAreListedInCharacterCodeOrder)
{
    ConfigStore store(file);
    // '-' is 2D and '1' is 31 in ASCII, so "a-" sorts before "a1", and "a" comes before both as
    // their prefix.
    store.putBot(bot("a1", "1"));
    store.putBot(bot("a-", "2"));
    store.putBot(bot("b", "3"));
    store.putBot(bot("a", "4"));
    std::vector<std::string> keys;
    for (const auto& b : store.bots())
        keys.push_back(b.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "a-", "a1", "b"}));
    EXPECT_FALSE(store.bot("A"));
}

TEST_F(ConfigStoreTest, RemovingAnUnknownBotWritesNothing)
{
    ConfigStore store(file);
    store.putBot(bot("a", "1"));
    // Both the file's fingerprint and the store's own must stay: equal values mean no write took
    // place.
    const std::string print = store.fingerprint();
    EXPECT_FALSE(store.removeBot("zz"));
    EXPECT_EQ(FileUtil::fingerprint(file), print);
    EXPECT_EQ(store.fingerprint(), print);
}

TEST_F(ConfigStoreTest, RefreshReadsOnlyWhenTheFileChanged)
{
    ConfigStore store(file);
    // Empty means that nothing has been read yet. "missing" is the result of a read that found no
    // file, which is not an error.
    EXPECT_EQ(store.fingerprint(), "");
    store.refresh();
    EXPECT_EQ(store.fingerprint(), "missing");

    // A second store on the same file plays the part of another process.
    ConfigStore other(file);
    other.putBot(bot("a", "1"));
    store.refresh();
    EXPECT_TRUE(store.bot("a"));

    // An unchanged fingerprint means no read: the file is made undecodable behind the same
    // fingerprint (same inode, size and time), which a real read would fail on.
    const std::string before = store.fingerprint();
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Opened without O_TRUNC and filled with exactly as many bytes as before, so the inode and the
    // size stay the same.
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string garbage(static_cast<std::size_t>(st.st_size), '#');
    ASSERT_EQ(::write(fd, garbage.data(), garbage.size()), static_cast<ssize_t>(garbage.size()));
    ::close(fd);
    // Writing changed the modification time; putting it back completes the disguise, which the
    // assertion on the fingerprint confirms.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_EQ(FileUtil::fingerprint(file), before);
    EXPECT_NO_THROW(store.refresh());
    EXPECT_EQ(store.fingerprint(), before);
    EXPECT_TRUE(store.bot("a"));
    // A changed fingerprint is read again (and here fails as the garbage it is).
    test::setAgeMs(file, 60000);
    EXPECT_EQ(test::messageOf([&] { store.refresh(); }), file.string() + " is not valid JSON");
}

TEST_F(ConfigStoreTest, PutSettingsMergesUnderTheLockAndAlwaysRewrites)
{
    ConfigStore store(file);
    SettingsPatch p;
    p.maxSpokenChars = SpokenLimits{{"ja", 200}};
    run(store.putSettings(p));

    // Another process's change since our last read is kept.
    ConfigStore other(file);
    other.load();
    other.putBot(bot("x", "5"));

    SettingsPatch q;
    // The limits are replaced as a whole, not merged by language: "ja" loses its 200 and falls
    // back to 300.
    q.maxSpokenChars = SpokenLimits{{"ko", 100}};
    q.port = 8787;
    run(store.putSettings(q));
    // The store had not seen this bot before the call; it is here because putSettings rereads the
    // file before applying the patch.
    EXPECT_TRUE(store.bot("x"));
    EXPECT_EQ(store.data().settings.maxSpokenChars, (SpokenLimits{{"ko", 100}}));
    EXPECT_EQ(store.settings().maxSpoken("ja"), 300);
    EXPECT_EQ(nlohmann::json::parse(slurp(file))["settings"]["port"], 8787);

    const std::string before = store.fingerprint();
    test::setAgeMs(file, 60000);  // so that a rewrite of the same bytes shows in the fingerprint
    run(store.putSettings(SettingsPatch{}));
    EXPECT_NE(store.fingerprint(), before);
    EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
}

TEST_F(ConfigStoreTest, AFailedWriteLeavesNoLastingGapBetweenMemoryAndDisk)
{
    ConfigStore store(file);
    store.putBot(bot("a", "1"));
    const std::string onDisk = slurp(file);
    {
        // Writes fail while this object lives; the inner block ends it, so later steps can write
        // again.
        test::FailingWrites failing;
        EXPECT_EQ(messageOf([&] { store.putBot(bot("b", "2")); }), "cannot write config.json");
    }
    EXPECT_EQ(slurp(file), onDisk);
    EXPECT_TRUE(store.bot("b"));  // the change is still in memory...
    // The fingerprint is cleared because memory and file differ. It then matches no file state,
    // which forces the next refresh to read.
    EXPECT_EQ(store.fingerprint(), "");
    store.refresh();              // ...until the next refresh, although the file did not change
    EXPECT_FALSE(store.bot("b"));
    EXPECT_TRUE(store.bot("a"));

    SettingsPatch p;
    p.port = 1;
    {
        test::FailingWrites failing;
        EXPECT_EQ(messageOf([&] { run(store.putSettings(p)); }), "cannot write config.json");
    }
    // putSettings reloads after its failed write: memory matches the file at once.
    EXPECT_FALSE(store.data().settings.port);
    EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
    EXPECT_EQ(slurp(file), onDisk);
}

// Each process: bots under the sidecar lock (as the bot lifecycle does) and settings of its own
// through putSettings, interleaved. Before each round a process checks that its own settings
// are still what it wrote last: a lost update shows up as a setting taken back by the other.
constexpr int rounds = 100;

// Returns how many of its changes the process found lost.
int changeConfig(const std::filesystem::path& file, bool first)
{
    // Made by each process for itself after the fork, so the two share nothing but the files.
    ConfigStore store(file);
    asio::io_context ctx;
    int lost = 0;
    for (int i = 0; i < rounds; ++i) {
        // The closure is a temporary that lives to the end of this statement. The coroutine has to
        // finish within it, because it uses the captured references.
        runBlocking(ctx, [&]() -> asio::awaitable<void> {
            auto lock = co_await FileLock::acquire(file, FileLock::storeTimeoutMs);
            // The load has to come after the lock: putBot writes the whole file, so older content
            // would wipe out the other process's changes.
            store.load();
            // Keys and sessions must not collide between the processes: one adds p0 to p99 with
            // sessions 0 to 99, the other c0 to c99 with 1000 to 1099.
            store.putBot(bot((first ? "p" : "c") + std::to_string(i), std::to_string(first ? i : 1000 + i)));
            lock.release();
        }());
        const auto& s = store.data().settings;
        const std::optional<std::int64_t> mine = first ? s.pollMs : s.rateLimitPerMin;
        // The settings come from the load made under the lock in this round. In round 5 the value
        // must be 4; a missing value counts as lost too. Round 0 has nothing to compare with.
        if (i > 0 && mine != i - 1)
            ++lost;
        SettingsPatch p;
        // Each side writes two settings that the other leaves alone, so a foreign value can come
        // only from a lost update.
        if (first) {
            p.pollMs = i;
            p.bind = std::to_string(i);
        } else {
            p.rateLimitPerMin = i;
            p.maxSpokenChars = SpokenLimits{{"en", i}};
        }
        runBlocking(ctx, store.putSettings(p));
        // The lock is polled every 5 ms: without a pause a busy process could re-take it again and
        // again and starve the other into its time-out on a loaded machine.
        ::usleep(3000);
    }
    return lost;
}

TEST_F(ConfigStoreTest, TwoProcessesChangingTheFileAtOnceLoseNothing)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit status: 0 for success, 1 for an exception, 2 for lost
        // changes. It ends with _exit, so it neither goes on with the test run nor runs
        // destructors, which belong to the parent's side.
        int status = 1;
        try {
            status = changeConfig(file, false) == 0 ? 0 : 2;
        } catch (...) {
        }
        ::_exit(status);
    }
    // The parent makes its changes while the child runs and waits for it only afterwards; waiting
    // first would remove the competition.
    EXPECT_EQ(changeConfig(file, true), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    ConfigStore store(file);
    store.load();
    // Both sets of bots have to be complete: 2 * 100 = 200.
    EXPECT_EQ(store.bots().size(), 2u * rounds);
    const auto& s = store.data().settings;
    // Rounds count from 0, so the last value written by either side is 99.
    const std::int64_t last = rounds - 1;
    EXPECT_EQ(s.pollMs, last);
    EXPECT_EQ(s.bind, std::to_string(last));
    EXPECT_EQ(s.rateLimitPerMin, last);
    EXPECT_EQ(s.maxSpokenChars, (SpokenLimits{{"en", last}}));
}

} // namespace
} // namespace velmora
