#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <asio/steady_timer.hpp>

#include "core/store/file_util.hpp"
#include "core/store/seq.hpp"
#include "core/store/state_store.hpp"
#include "store_test_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using test::run;
using test::slurp;
using test::spit;

constexpr double storedAt = 1000.5;
constexpr double callAt = 2000.25;

using test::messageOf;

class StateStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path file = dir / "state.json";
    StateStore store{file, [] { return callAt; }};

    void seed(const std::optional<Cursor>& c)
    {
        StateData d;
        if (c)
            d.cursors["bot"] = *c;
        FileUtil::writeJSON(file, d);
    }
};

TEST_F(StateStoreTest, SetCursorKeepRules)
{
    using S = std::optional<std::string>;
    const auto C = [](std::string cursor, std::string maxSeq, S session, double at = callAt) {
        return Cursor{std::move(cursor), std::move(maxSeq), at, std::move(session)};
    };
    const struct {
        const char* what;
        std::optional<Cursor> stored;
        std::string cursor, maxSeq;
        S session;
        bool replace;
        std::optional<Cursor> expected;  // none: SeqError, nothing written
    } cases[] = {
        {"first cursor stored as passed, unparsed", std::nullopt, "abc", "x", std::nullopt, false,
         C("abc", "x", std::nullopt)},
        {"older position is ignored, maxSeq not raised", C("40", "57", "111", storedAt), "39", "80", "111", false,
         C("40", "57", "111", storedAt)},
        {"same position keeps the greater maxSeq", C("40", "57", "111", storedAt), "40", "50", "111", false,
         C("40", "57", "111")},
        {"numeric comparison: 10 after 9", C("9", "9", std::nullopt, storedAt), "10", "10", std::nullopt, false,
         C("10", "10", std::nullopt)},
        {"maxSeq compares numerically", C("40", "57", std::nullopt, storedAt), "41", "100", std::nullopt, false,
         C("41", "100", std::nullopt)},
        {"007 equals 7: the new texts win", C("007", "007", std::nullopt, storedAt), "7", "7", std::nullopt, false,
         C("7", "7", std::nullopt)},
        {"-1 is before 0", C("0", "0", std::nullopt, storedAt), "-1", "5", std::nullopt, false,
         C("0", "0", std::nullopt, storedAt)},
        {"another session is ignored", C("40", "57", "111", storedAt), "90", "90", "222", false,
         C("40", "57", "111", storedAt)},
        {"another session is ignored before any parsing", C("40", "57", "111", storedAt), "bad", "bad", "222", false,
         C("40", "57", "111", storedAt)},
        {"replace takes another session", C("40", "57", "111", storedAt), "30", "30", "222", true,
         C("30", "30", "222")},
        {"replace stores a smaller and malformed position", C("40", "57", "111", storedAt), "x", "y", std::nullopt,
         true, C("x", "y", "111")},
        {"no session keeps the stored one", C("40", "57", "111", storedAt), "41", "60", std::nullopt, false,
         C("41", "60", "111")},
        {"a stored cursor without session adopts the new one", C("40", "57", std::nullopt, storedAt), "41", "60",
         "222", false, C("41", "60", "222")},
        {"malformed stored cursor", C("x", "1", std::nullopt, storedAt), "5", "5", std::nullopt, false, std::nullopt},
        {"malformed new cursor", C("40", "57", std::nullopt, storedAt), "4a", "60", std::nullopt, false, std::nullopt},
        {"malformed stored maxSeq", C("40", "m", std::nullopt, storedAt), "41", "60", std::nullopt, false,
         std::nullopt},
        {"malformed new maxSeq", C("40", "57", std::nullopt, storedAt), "41", "6 0", std::nullopt, false,
         std::nullopt},
        {"an older position never reads its maxSeq", C("40", "57", std::nullopt, storedAt), "39", "zz", std::nullopt,
         false, C("40", "57", std::nullopt, storedAt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seed(c.stored);
        test::setAgeMs(file, 60000);
        const std::string before = slurp(file);
        const std::string print = FileUtil::fingerprint(file);
        const std::string error =
            messageOf([&] { run(store.setCursor("bot", c.cursor, c.maxSeq, c.session, c.replace)); });
        if (!c.expected) {
            EXPECT_EQ(error, SeqError().what());
            EXPECT_EQ(slurp(file), before);
            EXPECT_EQ(FileUtil::fingerprint(file), print);
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(store.cursor("bot"), c.expected);
        // Every case that threw nothing rewrote the file, also when the entry stayed.
        EXPECT_NE(FileUtil::fingerprint(file), print);
        EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
        EXPECT_EQ(StateStore(file).load().cursor("bot"), c.expected);
    }
}

TEST_F(StateStoreTest, SetCursorWorksFromTheFileNotFromMemory)
{
    store.load();
    StateStore other(file, [] { return 1.0; });
    run(other.setCursor("a", "5", "5", std::nullopt, true));
    run(store.setCursor("b", "1", "1", std::nullopt, false));
    EXPECT_TRUE(store.cursor("a"));
    EXPECT_TRUE(StateStore(file).load().cursor("a"));
}

TEST_F(StateStoreTest, RemoveAndReplaceAll)
{
    run(store.setCursor("a", "1", "1", std::nullopt, false));
    test::setAgeMs(file, 60000);
    const std::string print = store.fingerprint();
    run(store.removeCursor("zz"));  // nothing to remove, still rewritten
    EXPECT_NE(store.fingerprint(), print);
    EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
    EXPECT_TRUE(store.cursor("a"));

    run(store.removeCursor("a"));
    EXPECT_FALSE(store.cursor("a"));
    EXPECT_FALSE(StateStore(file).load().cursor("a"));

    // replaceAll does not read first: what another writer put there is gone.
    StateStore(file).load();
    run(StateStore(file).setCursor("other", "1", "1", std::nullopt, false));
    StateData table;
    table.cursors["n"] = Cursor{"3", "4", 5.5, "6"};
    run(store.replaceAll(table));
    EXPECT_EQ(store.data(), table);
    EXPECT_EQ(StateStore(file).load().data(), table);
}

TEST_F(StateStoreTest, FileRoundTripsByteForByte)
{
    const std::string canonical = R"({
  "cursors": {
    "alpha": {
      "cursor": "1234",
      "maxSeq": "1240",
      "sessionId": "77",
      "syncedAt": 1765987200123.456
    },
    "beta": {
      "cursor": "-1",
      "maxSeq": "0",
      "syncedAt": 12.0
    }
  }
}
)";
    spit(file, canonical);
    store.load();
    EXPECT_EQ(store.cursor("alpha"), (Cursor{"1234", "1240", 1765987200123.456, "77"}));
    run(store.removeCursor("none"));
    EXPECT_EQ(slurp(file), canonical);

    spit(file, R"({"cursors": {"beta": {"cursor": "-1", "maxSeq": "0", "syncedAt": 12, "sessionId": null, "x": 1}},
                   "version": 2})");
    store.load();
    EXPECT_EQ(store.cursor("beta"), (Cursor{"-1", "0", 12, std::nullopt}));
    run(store.removeCursor("none"));
    EXPECT_EQ(slurp(file), "{\n  \"cursors\": {\n    \"beta\": {\n      \"cursor\": \"-1\",\n      \"maxSeq\": \"0\",\n"
                           "      \"syncedAt\": 12.0\n    }\n  }\n}\n");

    for (const char* text : {"{}", R"({"cursors": null})"}) {
        spit(file, text);
        store.load();
        EXPECT_TRUE(store.data().cursors.empty()) << text;
    }
}

TEST_F(StateStoreTest, UndecodableFilesFailAndKeepTheTable)
{
    run(store.setCursor("a", "1", "1", std::nullopt, false));
    const char* bad[] = {
        R"({"cursors": {"a": {"maxSeq": "1", "syncedAt": 1}}})",
        R"({"cursors": {"a": {"cursor": "1", "maxSeq": "1"}}})",
        R"({"cursors": {"a": {"cursor": "1", "maxSeq": "1", "syncedAt": "1"}}})",
        R"({"cursors": {"a": {"cursor": 1, "maxSeq": "1", "syncedAt": 1}}})",
        R"({"cursors": {"a": {"cursor": "1", "maxSeq": "1", "syncedAt": 1, "sessionId": 7}}})",
        R"({"cursors": []})",
    };
    for (const char* text : bad) {
        spit(file, text);
        EXPECT_EQ(messageOf([&] { store.refresh(); }), file.string() + " is not valid JSON") << text;
        EXPECT_EQ(messageOf([&] { run(store.setCursor("a", "2", "2", std::nullopt, false)); }),
                  file.string() + " is not valid JSON");
        EXPECT_EQ(store.cursor("a")->cursor, "1");
        EXPECT_EQ(slurp(file), text);
    }
}

TEST_F(StateStoreTest, RefreshOfAMissingFile)
{
    EXPECT_EQ(store.fingerprint(), "");
    store.refresh();
    EXPECT_EQ(store.fingerprint(), "missing");
    EXPECT_TRUE(store.data().cursors.empty());
}

TEST_F(StateStoreTest, AFailedWriteIsMendedAtTheNextRefresh)
{
    run(store.setCursor("a", "1", "1", std::nullopt, false));
    const std::string onDisk = slurp(file);
    {
        test::FailingWrites failing;
        EXPECT_EQ(messageOf([&] { run(store.setCursor("a", "2", "2", std::nullopt, false)); }),
                  "cannot write state.json");
    }
    EXPECT_EQ(slurp(file), onDisk);
    EXPECT_EQ(store.cursor("a")->cursor, "2");
    EXPECT_EQ(store.fingerprint(), "");
    store.refresh();
    EXPECT_EQ(store.cursor("a")->cursor, "1");
    // The lock was released: the next change goes through.
    run(store.setCursor("a", "3", "3", std::nullopt, false));
    EXPECT_EQ(StateStore(file).load().cursor("a")->cursor, "3");
}

TEST_F(StateStoreTest, ALockHeldElsewhereTimesOutAndChangesNothing)
{
    run(store.setCursor("a", "1", "1", std::nullopt, false));
    const std::string onDisk = slurp(file);
    // Another holder of the sidecar lock (a separate open file description conflicts like a process).
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(messageOf([&] { run(store.setCursor("a", "2", "2", std::nullopt, false)); }),
              "timed out waiting for state.json.lock");
    EXPECT_EQ(store.cursor("a")->cursor, "1");
    EXPECT_EQ(slurp(file), onDisk);
    ::close(held);
}

TEST_F(StateStoreTest, SyncedAtIsTheTimeOfTheCallNotOfTheLock)
{
    double clock = 100;
    StateStore timed(file, [&] { return clock; });
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    asio::io_context ctx;
    asio::steady_timer later(ctx, std::chrono::milliseconds(30));
    later.async_wait([&](std::error_code) {
        clock = 200;
        ::close(held);
    });
    runBlocking(ctx, timed.setCursor("a", "1", "1", std::nullopt, false));
    EXPECT_EQ(clock, 200);
    EXPECT_EQ(timed.cursor("a")->syncedAt, 100);
}

} // namespace
} // namespace velmora
