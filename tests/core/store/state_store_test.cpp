/*
 * Exercises the cursor store and its JSON file: the rules that decide whether a new cursor
 * replaces the stored one, the exact file format, and what memory and disk hold after a bad file,
 * a failed write or a busy lock. A change waits for the sidecar lock, reads the file, applies the
 * rules to what it read and then replaces the whole file. Single changes are driven to their end
 * by run(), while tests of queued changes spawn them on their own io_context through start() and
 * hold the lock until all of them wait. Results are mostly checked twice, in the store's memory
 * and through a fresh store that loads the file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>

#include "core/store/file_util.hpp"
#include "core/store/seq.hpp"
#include "core/store/state_store.hpp"
#include "store_test_util.hpp"
#include "support/loop_driver.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using test::run;
using test::slurp;
using test::spit;

// Two different times show whether an entry kept its old stamp or got the time of the call. Both
// fractions are exact in binary, so comparing with == is sound.
constexpr double storedAt = 1000.5;
constexpr double callAt = 2000.25;

using test::messageOf;

class StateStoreTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // path and the store that use it, and outlive them.
    test::TempDir dir;
    std::filesystem::path file = dir / "state.json";
    StateStore store{file, [] { return callAt; }};

    // Without a cursor the file is still written, with an empty table, so the tests start from an
    // existing file either way.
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
    // The default time marks an entry the call has written. Cases where the stored entry must
    // survive pass storedAt instead.
    const auto C = [](std::string cursor, std::string maxSeq, S session, double at = callAt) {
        return Cursor{std::move(cursor), std::move(maxSeq), at, std::move(session)};
    };
    // The rules apply in this order: replace, session, position, maxSeq, and each text is parsed
    // only when its turn comes. With 40/57 stored, a new 39/"zz" ends at 39 < 40 and "zz" is never
    // looked at, while 41/"6 0" gets as far as the maxSeq comparison and fails.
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
        // The store's memory still holds the entry of the case before, so the expected result
        // depends on setCursor reading this file.
        seed(c.stored);
        // Ageing the file by a minute makes a rewrite visible in the fingerprint even when the
        // text stays the same.
        test::setAgeMs(file, 60000);
        const std::string before = slurp(file);
        const std::string print = FileUtil::fingerprint(file);
        // messageOf gives the text of the thrown error, or "" when nothing was thrown.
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
        // After its own write the store must hold the fingerprint of the file it has just put in
        // place.
        EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
        EXPECT_EQ(StateStore(file).load().cursor("bot"), c.expected);
    }
}

TEST_F(StateStoreTest, SetCursorWorksFromTheFileNotFromMemory)
{
    // Caches an empty table before the other store writes. If the change below started from that
    // cache, its whole-file write would drop "a".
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
    // The 5.5 comes back as passed: replaceAll keeps the given times and does not stamp the time
    // of the call.
    EXPECT_EQ(store.data(), table);
    EXPECT_EQ(StateStore(file).load().data(), table);
}

TEST_F(StateStoreTest, FileRoundTripsByteForByte)
{
    // The written form has sorted keys, two-space indentation and a final newline. A cursor
    // without a session has no sessionId key, and a whole number of milliseconds is written as
    // 12.0.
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
    // Removing an unknown key forces a rewrite without changing the table, so the comparison tests
    // the writer alone.
    run(store.removeCursor("none"));
    EXPECT_EQ(slurp(file), canonical);

    // The reader takes more than the writer produces: an integer time, a null session and unknown
    // keys at both levels. The next rewrite drops the unknown keys and the null.
    spit(file, R"({"cursors": {"beta": {"cursor": "-1", "maxSeq": "0", "syncedAt": 12, "sessionId": null, "x": 1}},
                   "version": 2})");
    store.load();
    EXPECT_EQ(store.cursor("beta"), (Cursor{"-1", "0", 12, std::nullopt}));
    run(store.removeCursor("none"));
    EXPECT_EQ(slurp(file), "{\n  \"cursors\": {\n    \"beta\": {\n      \"cursor\": \"-1\",\n      \"maxSeq\": \"0\",\n"
                           "      \"syncedAt\": 12.0\n    }\n  }\n}\n");

    // "beta" is still in memory from the step above, so an empty result also shows that load()
    // replaces the table instead of merging into it.
    for (const char* text : {"{}", R"({"cursors": null})"}) {
        spit(file, text);
        store.load();
        EXPECT_TRUE(store.data().cursors.empty()) << text;
    }
}

TEST_F(StateStoreTest, UndecodableFilesFailAndKeepTheTable)
{
    run(store.setCursor("a", "1", "1", std::nullopt, false));
    // Each text is well-formed JSON with a required field missing or a value of the wrong type.
    // They are reported with the same message as broken syntax.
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
        // The change reads the file before it writes, so it meets the same error and leaves the
        // bad text on disk.
        EXPECT_EQ(messageOf([&] { run(store.setCursor("a", "2", "2", std::nullopt, false)); }),
                  file.string() + " is not valid JSON");
        // A failed decode must not leave a half-filled or empty table behind; the last good one
        // stays in use.
        EXPECT_EQ(store.cursor("a")->cursor, "1");
        EXPECT_EQ(slurp(file), text);
    }
}

TEST_F(StateStoreTest, RefreshOfAMissingFile)
{
    // The empty fingerprint means no file state is known yet, while "missing" records that the
    // store looked and found no file.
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
        // Writes fail for as long as this object lives, so the inner block ends before the file is
        // examined.
        test::FailingWrites failing;
        EXPECT_EQ(messageOf([&] { run(store.setCursor("a", "2", "2", std::nullopt, false)); }),
                  "cannot write state.json");
    }
    EXPECT_EQ(slurp(file), onDisk);
    // The new value enters the table before the write, so after the failure memory is ahead of the
    // disk.
    EXPECT_EQ(store.cursor("a")->cursor, "2");
    // The cleared fingerprint matches no file, which makes the refresh below read the disk again
    // and drop the unwritten "2".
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
    // The table is touched only once the lock is held, so a timeout leaves memory as it was too.
    EXPECT_EQ(store.cursor("a")->cursor, "1");
    EXPECT_EQ(slurp(file), onDisk);
    ::close(held);
}

TEST_F(StateStoreTest, SyncedAtIsTheTimeOfTheCallNotOfTheLock)
{
    double clock = 100;
    // The clock is captured by reference, so the store sees the change made by the timer below.
    StateStore timed(file, [&] { return clock; });
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    asio::io_context ctx;
    // Runs on the same loop as the waiting write. The wait for the lock must therefore yield to
    // the loop, or this handler could never release it.
    asio::steady_timer later(ctx, std::chrono::milliseconds(30));
    later.async_wait([&](std::error_code) {
        // Moved on before the lock is freed: a time taken after getting the lock would be 200.
        clock = 200;
        ::close(held);
    });
    runBlocking(ctx, timed.setCursor("a", "1", "1", std::nullopt, false));
    // Shows that the timer fired, so the write really did wait.
    EXPECT_EQ(clock, 200);
    EXPECT_EQ(timed.cursor("a")->syncedAt, 100);
}

// Counts the whole-file writes of a file in a folder: each renames its own temporary file (a
// unique name, so the kernel never merges two of these events into one) onto the file.
class Replacements {
public:
    // A rename reports its old name as IN_MOVED_FROM, so for state.json the names counted start
    // with ".state.json."; the lock file has no leading dot and is passed over. Only renames made
    // after construction are seen.
    Replacements(const std::filesystem::path& dir, const std::string& name)
        : prefix_("." + name + "."), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_FROM);
    }
    ~Replacements() { ::close(fd_); }

    // Drains the queued events and adds them to a running total. The descriptor does not block, so
    // the read returns -1 once the queue is empty, and a later call counts only what is new on
    // top.
    int count()
    {
        // One read can return several events of different length, and the alignment lets the
        // buffer be read as event structs.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return seen_;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // A len of 0 means that no name follows the header, so the name must not be read
                // then.
                if (event->len > 0 && std::string_view(event->name).starts_with(prefix_))
                    ++seen_;
                // len includes the padding after the name, so with a 16-byte header and a len of
                // 32 the next event starts 48 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string prefix_;
    int fd_;
    int seen_ = 0;
};

// Holds state.json's sidecar lock as another process would.
class HeldElsewhere {
public:
    // The lock belongs to this open of the file, so it also conflicts with a store in the same
    // process. LOCK_NB turns an already taken lock into a failed expectation instead of a hang.
    explicit HeldElsewhere(const std::filesystem::path& file)
        : fd_(::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldElsewhere() { release(); }
    // Closing the only descriptor drops the lock. The -1 keeps the destructor from closing the
    // same number again after an early release.
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The outcome of one queued change: its error text, "" when it was written.
struct Outcome {
    // Needed besides the error text, since an empty text alone does not tell a finished write from
    // a waiting one.
    bool done = false;
    std::string error;
};

// Queues the coroutine and returns at once; it first runs when the context does. Emitting on the
// signal behind the slot cancels this one change, and the default slot belongs to no signal.
std::shared_ptr<Outcome> start(asio::io_context& ctx, asio::awaitable<void> work,
                               asio::cancellation_slot slot = {})
{
    auto out = std::make_shared<Outcome>();
    // The handler shares ownership of the outcome, so it stays valid even if the caller lets go of
    // it first.
    asio::co_spawn(ctx, std::move(work), asio::bind_cancellation_slot(slot, [out](std::exception_ptr e) {
        out->done = true;
        // A null exception pointer means success. Otherwise the error is rethrown so that
        // messageOf can take its text.
        if (e)
            out->error = messageOf([&] { std::rethrow_exception(e); });
    }));
    return out;
}

// The arguments of one setCursor call, kept as data so that the same list can be played to two
// stores.
struct Write {
    std::string key, cursor, maxSeq;
    std::optional<std::string> session;
    bool replace = false;
};

// Writes queued while the lock is busy go into one rewrite, and end as the same writes made one
// after another would: an older position, another session, a malformed text each meet the keep
// rules against what the writes before them left.
TEST_F(StateStoreTest, QueuedWritesMergeIntoOneRewriteWithTheSameOutcome)
{
    StateData start0;
    start0.cursors["kim"] = Cursor{"10", "10", storedAt, "s"};
    start0.cursors["gone"] = Cursor{"1", "1", storedAt, std::nullopt};
    // For "kim" 10/10 becomes 50/70 and then 60/70, as 60 is newer but 65 is below 70. The other
    // writes to that key leave it there. The order matters: index 5 is checked by number below.
    const std::vector<Write> writes = {
        {"kim", "50", "70", "s"},
        {"kim", "40", "90", "s"},       // older: ignored, maxSeq not raised
        {"kim", "60", "65", std::nullopt}, // newer: maxSeq stays 70, session kept
        {"kim", "55", "99", "s"},       // older again
        {"kim", "80", "80", "other"},   // another session
        {"kim", "6x", "1", "s"},        // malformed: fails alone
        {"ann", "abc", "def", "t"},     // a first cursor, stored as passed
        {"ann", "3", "3", "t"},         // compares against the malformed one: fails
        {"new", "7", "7", std::nullopt, true},
    };

    // The same writes one after another, on a copy of the file.
    test::TempDir other;
    FileUtil::writeJSON(other / "state.json", start0);
    // Uses the same fixed time as the fixture's store, so the two tables can be compared whole,
    // stamps included.
    StateStore oneByOne(other / "state.json", [] { return callAt; });
    std::vector<std::string> expectedErrors;
    for (const auto& w : writes)
        expectedErrors.push_back(
            messageOf([&] { run(oneByOne.setCursor(w.key, w.cursor, w.maxSeq, w.session, w.replace)); }));

    FileUtil::writeJSON(file, start0);
    // Created after the starting table is written, so that write is not counted.
    Replacements replaced(dir.path(), "state.json");
    asio::io_context ctx;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    {
        HeldElsewhere lock(file);
        for (const auto& w : writes)
            outcomes.push_back(start(ctx, store.setCursor(w.key, w.cursor, w.maxSeq, w.session, w.replace)));
        // A removal waits in the same queue and has to land in the same rewrite as the cursor
        // writes.
        outcomes.push_back(start(ctx, store.removeCursor("gone")));
        expectedErrors.push_back("");
        run(oneByOne.removeCursor("gone"));
        // Gives every change time to start and queue up. None can finish while the lock is held.
        ctx.run_for(std::chrono::milliseconds(30));
        for (const auto& o : outcomes)
            ASSERT_FALSE(o->done);
    }
    // The lock is free now. restart() is needed if the earlier run stopped the context, and run()
    // then returns once the queue is worked off.
    ctx.restart();
    ctx.run();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_TRUE(outcomes[i]->done) << i;
        EXPECT_EQ(outcomes[i]->error, expectedErrors[i]) << i;
    }
    // Guards the reference itself: had the malformed write passed in both stores, the comparison
    // above would not notice.
    EXPECT_EQ(expectedErrors[5], SeqError().what());
    // Nine cursor writes and one removal end in a single rename.
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(store.data(), oneByOne.data());
    EXPECT_EQ(store.cursor("kim"), (Cursor{"60", "70", callAt, "s"}));
    EXPECT_EQ(StateStore(file).load().data(), store.data());
    EXPECT_EQ(store.fingerprint(), FileUtil::fingerprint(file));
}

// Every write of a long burst is stored, in far fewer rewrites than writes.
TEST_F(StateStoreTest, ABurstOfWritesLosesNone)
{
    constexpr int writes = 300;
    Replacements replaced(dir.path(), "state.json");
    asio::io_context ctx;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < writes; ++i) {
        const std::string n = std::to_string(i);
        // Each key gets rising positions, "bot-3" for example 3, 10, 17, so no write is ignored as
        // older. All are spawned before the loop runs.
        outcomes.push_back(start(ctx, store.setCursor("bot-" + std::to_string(i % 7), n, n, "s", false)));
    }
    ctx.run();
    for (const auto& o : outcomes)
        EXPECT_EQ(o->error, "");
    const StateData onDisk = StateStore(file).load().data();
    EXPECT_EQ(onDisk, store.data());
    for (int k = 0; k < 7; ++k) {
        // The largest number below 300 that leaves remainder k when divided by 7. For k = 0 it is
        // 299 - 299 % 7 = 294, for k = 5 it is 299 - 0 = 299.
        const int last = writes - 1 - ((writes - 1 - k) % 7);
        EXPECT_EQ(onDisk.cursors.at("bot-" + std::to_string(k)).cursor, std::to_string(last));
    }
    // The 300 writes may take at most 29 rewrites.
    EXPECT_LT(replaced.count(), writes / 10);
}

// A failure of the shared part of a rewrite reaches every write in it; the table in memory follows
// the rules of a single write, and the next write works again.
TEST_F(StateStoreTest, AFailedMergedRewriteFailsEveryWriteInIt)
{
    const struct {
        const char* what;
        std::function<void()> breakIt;
        std::string error;
        // A bad file or a busy lock stops the rewrite before the table changes, so "1" stays. A
        // failed write comes after both queued cursors were applied, so "3" is left.
        const char* inMemory; // the cursor of "a" after the failure
    } cases[] = {
        {"undecodable file", [this] { spit(file, "{"); }, file.string() + " is not valid JSON", "1"},
        {"write fails", [] {}, "cannot write state.json", "3"},
        {"lock busy", [] {}, "timed out waiting for state.json.lock", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StateStore s(file, [] { return callAt; });
        // The case before leaves "9" in the file, and without replace the older "1" would be
        // ignored.
        run(s.setCursor("a", "1", "1", std::nullopt, true));
        const bool busy = std::string(c.what) == "lock busy";
        asio::io_context ctx;
        std::vector<std::shared_ptr<Outcome>> outcomes;
        {
            // Held in an optional so that it can be released before the block ends.
            std::optional<HeldElsewhere> lock(std::in_place, file);
            // Done while the lock is held, so the queued writes find the damage when they come to
            // read.
            c.breakIt();
            const std::string onDisk = slurp(file);
            for (const char* n : {"2", "3"})
                outcomes.push_back(start(ctx, s.setCursor("a", n, n, std::nullopt, false)));
            ctx.run_for(std::chrono::milliseconds(20));
            // In the busy case the lock stays held until both writes have timed out.
            if (!busy)
                lock.reset();
            // Starts only after both writes are queued and lasts until the loop has finished them.
            std::optional<test::FailingWrites> failing;
            if (c.error == "cannot write state.json")
                failing.emplace();
            ctx.restart();
            ctx.run();
            if (c.error != "cannot write state.json")
                EXPECT_EQ(slurp(file), onDisk);
        }
        for (const auto& o : outcomes)
            EXPECT_EQ(o->error, c.error);
        EXPECT_EQ(s.cursor("a")->cursor, c.inMemory);
        // Puts a readable file back, since the undecodable text of the first case would fail the
        // next write as well.
        FileUtil::writeJSON(file, StateData{});
        run(s.setCursor("a", "9", "9", std::nullopt, false));
        EXPECT_EQ(StateStore(file).load().cursor("a")->cursor, "9");
    }
}

// A caller cancelled while its write waits for the lock loses that write only, also when its wait
// had the writes queued behind it to carry; those go on and are stored.
TEST_F(StateStoreTest, ACancelledWaitGivesUpOnlyItsOwnWrite)
{
    asio::io_context ctx;
    asio::cancellation_signal cancelA, cancelB;
    std::shared_ptr<Outcome> a, b, c;
    // Lets the coroutines run up to their next wait. The time limit is needed because writes stuck
    // behind the lock would otherwise keep the loop going.
    const auto wait = [&] {
        ctx.restart();
        ctx.run_for(std::chrono::milliseconds(20));
    };
    {
        HeldElsewhere lock(file);
        // Started first, so this write is the one waiting for the lock while the other two queue
        // behind it.
        a = start(ctx, store.setCursor("a", "1", "1", std::nullopt, false), cancelA.slot());
        b = start(ctx, store.setCursor("b", "2", "2", std::nullopt, false), cancelB.slot());
        c = start(ctx, store.setCursor("c", "3", "3", std::nullopt, false));
        wait();
        // Coroutines started with co_spawn react by default to terminal cancellation only.
        cancelA.emit(asio::cancellation_type::terminal);
        wait();
        // The cancelled write ends at once although the lock is still held.
        EXPECT_TRUE(a->done);
        EXPECT_FALSE(b->done);
        // b now waits for the lock, with c queued behind it.
        cancelB.emit(asio::cancellation_type::terminal);
        wait();
        EXPECT_TRUE(b->done);
        EXPECT_FALSE(c->done);
    }
    ctx.restart();
    ctx.run();
    // A cancelled change ends with asio's own abort error, not with a lock timeout.
    const std::string aborted = asio::system_error(asio::error::operation_aborted).what();
    EXPECT_EQ(a->error, aborted);
    EXPECT_EQ(b->error, aborted);
    EXPECT_EQ(c->error, "");
    // Looks at the disk through a new store: the cancelled cursors must not have slipped into the
    // rewrite that stored "c".
    StateStore onDisk(file);
    onDisk.load();
    EXPECT_FALSE(onDisk.cursor("a"));
    EXPECT_FALSE(onDisk.cursor("b"));
    EXPECT_TRUE(onDisk.cursor("c"));
}

} // namespace
} // namespace velmora
