/*
 * Runs the activity store against a real SQLite file in a temporary folder, with the clock, the
 * backup-exclusion answer and the log sink supplied by the test. Adds and counts go into a queue
 * in memory, and a write on the event loop moves them to the database in batches. Since the loop
 * turns just when a test runs some work on it, the test decides where one batch ends and the next
 * begins. A second SQLite connection stands in for another process, to look at the file or to hold
 * its lock. The last test leaves the store aside and checks the JSON form of records and counters.
 */
#include "gateway/activity_store.hpp"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// 1700000040000 is 28333334 times 60000, so t0 is its own minute key in the counters.
constexpr double t0 = 1'700'000'040'000.0; // the start of a minute

// Sets the required fields and leaves the optional ones empty, which the JSON test relies on for
// its minimal record.
ActivityRecord record(std::string id, double at, std::string outcome = "answered")
{
    ActivityRecord r;
    r.id = std::move(id);
    r.at = at;
    r.durationMs = 1200;
    r.tokenId = "0123456789ab";
    r.label = "Ask Claude";
    r.mode = "single";
    r.outcome = std::move(outcome);
    return r;
}

// Sets the optional fields as well, so a column or JSON key that gets lost shows up in a round
// trip. interim is 0 on purpose: a zero must come back as a value, not as absent.
ActivityRecord full(std::string id, double at)
{
    ActivityRecord r = record(std::move(id), at);
    r.baselineMs = 10;
    r.sendMs = 20;
    r.replyMs = 900;
    r.siriLang = "en-US";
    r.botKey = "writer";
    r.botName = "Writer";
    r.run = 7;
    r.step = 2;
    r.question = "What time is it?";
    r.tooLong = true;
    r.spoken = "It is noon.";
    r.reason = "because";
    r.delivery = 1;
    r.interim = 0;
    return r;
}

std::string hexId(int i)
{
    // Sixteen digits and the terminator; hexId(1000) is "00000000000003e8".
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016x", i);
    return buf;
}

// A connection of the test's own to the store's file, as another process would hold it.
class SideConnection {
public:
    explicit SideConnection(const fs::path& file)
    {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file.string());
    }
    ~SideConnection() { sqlite3_close(db_); }
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    void exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite owns the message, so it is copied before it is freed and before the throw.
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + text);
        }
    }
    // Gives the first column of the first row, or -1 when the statement cannot be prepared or has
    // no row. An expected 0 therefore also proves that the table exists.
    std::int64_t number(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        std::int64_t n = -1;
        if (s != nullptr && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

// The store is declared last: its callbacks use the members above it, which must exist before it
// and outlive it.
class ActivityStoreTest : public ::testing::Test {
protected:
    test::TempDir tmp;
    fs::path dir = tmp / "Activity";
    asio::io_context ctx;
    double clock = t0;
    bool excluded = true;
    std::vector<LogEvent> events;
    std::shared_ptr<ActivityStore> store = make();

    // Makes a store that is still closed. dir is read here, so a test that changes it must call
    // make() again, while clock and excluded are read at the time of each callback.
    std::shared_ptr<ActivityStore> make()
    {
        return ActivityStore::create(ctx.get_executor(),
                                     {dir, [this] { return clock; }, [this](const fs::path&) { return excluded; },
                                      [this](LogEvent e) { events.push_back(std::move(e)); }});
    }

    // Turns the loop until the work is done and passes on its result or exception. Writes that are
    // already queued get their chance to run meanwhile.
    template <class T>
    T run(asio::awaitable<T> work)
    {
        return runBlocking(ctx, std::move(work));
    }
    void run(asio::awaitable<void> work) { runBlocking(ctx, std::move(work)); }

    // The limit is far above what these tests store. Records added just before are included, so no
    // flush is needed first.
    std::vector<ActivityRecord> all() { return run(store->recent(100000)); }

    // Gives the exception's text, or "" when the work succeeds, so comparing with a message also
    // fails if nothing was thrown.
    template <class T>
    std::string failure(asio::awaitable<T> work)
    {
        try {
            (void)run(std::move(work));
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ActivityStoreTest, RecordsAndCountersRoundTripAndAddWritesNothingItself)
{
    run(store->open());
    EXPECT_TRUE(store->isOpen());
    EXPECT_TRUE(store->textAllowed());
    EXPECT_EQ(FileUtil::mode(dir), 0700u);
    EXPECT_EQ(FileUtil::mode(store->file()), 0600u);

    const ActivityRecord a = full("00000000000000a1", t0 + 5.75);
    const ActivityRecord b = record("00000000000000b2", t0 + 9);
    store->add(a);
    store->add(b);
    store->count("/v1/ask", "bad-token");
    store->count("/v1/ask", "bad-token");
    store->count("/v1/bots", "bad-token");
    {
        // The loop has not turned since the adds, so the records are still in memory.
        SideConnection side(store->file());
        EXPECT_EQ(side.number("SELECT count(*) FROM records"), 0) << "add must not touch the disk";
    }

    ActivityRecord stored = a;
    // The fraction is cut off, not rounded: 5.75 becomes 5.
    stored.at = t0 + 5; // whole milliseconds
    EXPECT_EQ(all(), (std::vector<ActivityRecord>{b, stored}));
    // Two equal counts within one minute merge into one row with count 2; another endpoint gets
    // its own row.
    EXPECT_EQ(run(store->counts()), (std::vector<ActivityCount>{{t0, "/v1/ask", "bad-token", 2},
                                                               {t0, "/v1/bots", "bad-token", 1}}));
    EXPECT_EQ(run(store->latest()), (ActivityStore::Latest{t0 + 9, "answered"}));
    EXPECT_TRUE(events.empty());
    // Written ahead: readers of another connection never wait for a batch.
    EXPECT_TRUE(fs::exists(store->file().string() + "-wal"));

    // Another store over the same folder reads what this one wrote.
    run(store->close());
    store = make();
    run(store->open());
    EXPECT_EQ(all().size(), 2u);
}

TEST_F(ActivityStoreTest, ClosedStoreIgnoresAddsAndReadsFail)
{
    constexpr const char* notOpen = "the activity database is not open";
    // These are dropped, not held back: after the open below, both records and counters are still
    // empty.
    store->add(record("00000000000000a1", t0));
    store->count("/v1/ask", "too-long");
    EXPECT_EQ(failure(store->recent(10)), notOpen);
    EXPECT_EQ(failure(store->latest()), notOpen);
    EXPECT_EQ(failure(store->counts()), notOpen);

    run(store->open());
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(run(store->counts()).empty());
    EXPECT_EQ(run(store->latest()), std::nullopt);

    run(store->close());
    store->add(record("00000000000000a2", t0));
    EXPECT_EQ(failure(store->recent(10)), notOpen);
    run(store->open());
    EXPECT_TRUE(all().empty());
}

// Open, clear and close given one after another without waiting for each other: the store ends as
// the last of them leaves the connection, and takes no records for a connection that is closed.
TEST_F(ActivityStoreTest, LastOfOverlappingOpenClearAndCloseDecides)
{
    using Op = asio::awaitable<void> (ActivityStore::*)();
    const struct {
        const char* name;
        std::vector<Op> ops;
        bool open;
    } cases[] = {
        {"open, then close", {&ActivityStore::open, &ActivityStore::close}, false},
        {"clear, then close", {&ActivityStore::clear, &ActivityStore::close}, false},
        {"close, then open", {&ActivityStore::close, &ActivityStore::open}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = make();
        events.clear();
        // Spawning from outside the loop just queues the coroutines, so none has finished when the
        // next is given.
        for (const Op op : c.ops)
            asio::co_spawn(ctx, ((*store).*op)(), asio::detached);
        // An io_context that ran out of work stays stopped, and without the restart run() would
        // return at once.
        ctx.restart();
        ctx.run();
        EXPECT_EQ(store->isOpen(), c.open);
        store->add(record("00000000000000a1", t0));
        if (c.open)
            EXPECT_EQ(all().size(), 1u);
        else
            EXPECT_EQ(failure(store->recent(1)), "the activity database is not open");
        EXPECT_TRUE(events.empty()) << "a write was tried on a closed connection";
        // The cases share one folder, so the record must go before the next case expects exactly
        // one. clear also works on a closed store and leaves it open, hence the close after it.
        run(store->clear());
        run(store->close());
    }
}

TEST_F(ActivityStoreTest, FullQueueDropsAndCountsUntilTheNextWrite)
{
    run(store->open());
    // Nothing runs the loop between these adds, so the write task cannot take the queue.
    for (int i = 0; i < 1000; ++i)
        store->add(record(hexId(i), t0 + i));
    store->add(record(hexId(1000), t0 + 1000));
    store->add(record(hexId(1001), t0 + 1001));
    // The queue holds 1000 records. Numbers 1000 and 1001 found it full and survive just as the
    // count of 2 under "queue" and "dropped".
    EXPECT_EQ(all().size(), 1000u);
    EXPECT_EQ(run(store->counts()), (std::vector<ActivityCount>{{t0, "queue", "dropped", 2}}));

    // The reads above emptied the queue, so there is room again: 1000 stored records and this one
    // make 1001.
    store->add(record(hexId(1002), t0 + 1002));
    const auto records = all();
    ASSERT_EQ(records.size(), 1001u);
    EXPECT_EQ(records.front().id, hexId(1002));
}

TEST_F(ActivityStoreTest, SameIdTwiceKeepsTheFirst)
{
    run(store->open());
    store->add(record("00000000000000a1", t0, "answered"));
    store->add(record("00000000000000a1", t0 + 1, "busy")); // same batch
    // Ends the first batch, so the next add meets the id in the database and not in the queue.
    run(store->flush());
    store->add(record("00000000000000a1", t0 + 2, "timeout")); // a later batch
    const auto records = all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, "answered");
    // A repeated id is no write error; it must not cost the rest of its batch.
    EXPECT_TRUE(events.empty());
}

TEST_F(ActivityStoreTest, NewestFirstWithLimits)
{
    run(store->open());
    store->add(record("0000000000000001", t0 + 10));
    store->add(record("0000000000000002", t0 + 30));
    store->add(record("0000000000000003", t0 + 10)); // same time, inserted later
    store->add(record("0000000000000004", t0 + 20));
    const auto ids = [](const std::vector<ActivityRecord>& rs) {
        std::vector<std::string> out;
        for (const auto& r : rs)
            out.push_back(r.id.substr(15));
        return out;
    };
    // Records 1 and 3 share a time, and the one inserted later comes first.
    EXPECT_EQ(ids(run(store->recent(10))), (std::vector<std::string>{"2", "4", "3", "1"}));
    EXPECT_EQ(ids(run(store->recent(2))), (std::vector<std::string>{"2", "4"}));
    EXPECT_TRUE(run(store->recent(0)).empty());
    // SQLite takes a negative LIMIT as no limit, whereas here it has to mean no records.
    EXPECT_TRUE(run(store->recent(-5)).empty());
}

TEST_F(ActivityStoreTest, CountersOfOneMinuteAddUpAcrossBatches)
{
    run(store->open());
    store->count("/v1/ask", "forbidden");
    store->count("/v1/ask", "bad-json");
    // Splits the counts over two batches; the second must add to the row of the first instead of
    // replacing it.
    run(store->flush());
    store->count("/v1/ask", "forbidden");
    // The last millisecond of the minute still counts towards t0, and one later starts the next
    // row.
    clock = t0 + 59999;
    store->count("/v1/ask", "forbidden");
    clock = t0 + 60000;
    store->count("/v1/ask", "bad-json");
    store->count("/v1/ask", "bad-json");
    // A clock set back is accepted: t0 - 1 falls into the minute that starts at t0 - 60000.
    clock = t0 - 1;
    store->count("/v1/bots", "bad-token");
    // Ordered by minute, then by name. The 3 is one "forbidden" from the first batch and two from
    // the second.
    EXPECT_EQ(run(store->counts()), (std::vector<ActivityCount>{{t0 - 60000, "/v1/bots", "bad-token", 1},
                                                               {t0, "/v1/ask", "bad-json", 1},
                                                               {t0, "/v1/ask", "forbidden", 3},
                                                               {t0 + 60000, "/v1/ask", "bad-json", 2}}));
}

TEST_F(ActivityStoreTest, TextsAreKeptOnlyWhenTheFolderIsExcludedFromBackups)
{
    ActivityRecord r = full("00000000000000a1", t0);
    // The bracketed markers are cut out before storing, but the spaces next to them stay, as the
    // expected texts show.
    r.question = "[vl:0123456789ab] What time is it?";
    r.spoken = "[Velmora voice \u00B7 vl:0123456789ab \u00B7 en] It is noon. [end]";
    for (const bool exclusion : {true, false}) {
        SCOPED_TRACE(exclusion);
        excluded = exclusion;
        store = make();
        // Opens the store and empties it in one step. With a plain open the second round would
        // find the first round's record, and since the first of two equal ids wins, its texts
        // would still be there.
        run(store->clear());
        EXPECT_EQ(store->textAllowed(), exclusion);
        store->add(r);
        const auto records = all();
        ASSERT_EQ(records.size(), 1u);
        if (exclusion) {
            EXPECT_EQ(records[0].question, " What time is it?");
            EXPECT_EQ(records[0].spoken, " It is noon. ");
        } else {
            EXPECT_EQ(records[0].question, std::nullopt);
            EXPECT_EQ(records[0].spoken, std::nullopt);
        }
        // Without the exclusion the question and the spoken text are withheld, while the rest of
        // the record is kept.
        EXPECT_EQ(records[0].botName, "Writer");
        run(store->close());
    }
}

TEST_F(ActivityStoreTest, FailedWriteLosesItsWholeBatchAndSaysSo)
{
    run(store->open());
    SideConnection side(store->file());
    side.exec("BEGIN IMMEDIATE"); // another writer holds the lock; no busy wait is set
    store->add(record("00000000000000a1", t0));
    store->add(record("00000000000000a2", t0));
    store->count("/v1/ask", "too-long");
    // The flush itself does not throw; the failure is reported through the log event.
    run(store->flush());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (LogEvent{{"event", "activity-write-error"},
                                   {"error", "other"},
                                   {"detail", "database is locked"},
                                   {"records", 2},
                                   {"counts", 1}}));
    // Frees the lock. The next write succeeds with its own record alone, because the lost batch is
    // not tried again.
    side.exec("ROLLBACK");

    store->add(record("00000000000000a3", t0));
    const auto records = all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, "00000000000000a3");
    EXPECT_TRUE(run(store->counts()).empty());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(ActivityStoreTest, ClearRefusesOlderRecordsAndWorksWithoutSideFiles)
{
    run(store->open());
    store->add(record("00000000000000a1", t0));
    store->count("/v1/ask", "too-long");
    run(store->flush());
    run(store->close()); // the last connection's close removes -wal and -shm
    // Of the paths the store names, the database is the one left, so the clear below has to cope
    // with missing side files.
    for (const auto& f : store->files())
        EXPECT_EQ(fs::exists(f), f == store->file()) << f;

    // The clear takes its time from the clock. A record from 499 is older and refused, one from
    // exactly 500 is accepted.
    clock = t0 + 500;
    run(store->clear());
    EXPECT_TRUE(store->isOpen());
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(run(store->counts()).empty());

    store->add(record("00000000000000b1", t0 + 499)); // before the clear
    store->add(record("00000000000000b2", t0 + 500));
    const auto records = all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, "00000000000000b2");
}

TEST_F(ActivityStoreTest, ClearThatCannotDeleteLeavesTheStoreClosed)
{
    run(store->open());
    store->add(record("00000000000000a1", t0));
    run(store->flush());
    // A folder cannot be unlinked, not even by root.
    fs::create_directories(dir / "activity.sqlite-journal" / "x");
    // On Linux, errno 21 is EISDIR, which unlink gives for a folder.
    EXPECT_EQ(failure(store->clear()), "cannot delete activity.sqlite-journal (errno 21)");
    EXPECT_FALSE(store->isOpen());
    EXPECT_EQ(failure(store->recent(1)), "the activity database is not open");

    fs::remove_all(dir / "activity.sqlite-journal");
    // Once the obstacle is gone, another clear is enough to recover; it needs no open before it.
    run(store->clear());
    EXPECT_TRUE(all().empty());
}

TEST_F(ActivityStoreTest, OlderDatabaseGainsTheLaterColumns)
{
    fs::create_directories(dir);
    {
        SideConnection old(dir / "activity.sqlite");
        // This table has no columns for delivery and interim, and open has to add them without
        // losing the row.
        old.exec("CREATE TABLE records(\n"
                 "  id TEXT PRIMARY KEY, at INTEGER NOT NULL, duration_ms INTEGER NOT NULL,\n"
                 "  baseline_ms INTEGER, send_ms INTEGER, reply_ms INTEGER,\n"
                 "  token_id TEXT NOT NULL, label TEXT NOT NULL, mode TEXT NOT NULL, siri_lang TEXT,\n"
                 "  bot_key TEXT, bot_name TEXT, run INTEGER, step INTEGER,\n"
                 "  question TEXT, too_long INTEGER NOT NULL, spoken TEXT, outcome TEXT NOT NULL, reason TEXT)");
        old.exec("INSERT INTO records(id, at, duration_ms, token_id, label, mode, too_long, outcome) "
                 "VALUES('00000000000000a1', 1700000000000, 5, 'tok', 'Old', 'legacy', 2, 'answered')");
    }
    run(store->open());
    // One millisecond newer than the old row, so it is read first. Its delivery and interim values
    // prove that the added columns can be written.
    ActivityRecord newer = record("00000000000000a2", 1700000000001.0);
    newer.delivery = 3;
    newer.interim = 4;
    store->add(newer);

    // The columns the old row never had read as unset, like its other empty ones.
    ActivityRecord old = record("00000000000000a1", 1700000000000.0);
    old.durationMs = 5;
    old.tokenId = "tok";
    old.label = "Old";
    old.mode = "legacy";
    old.tooLong = false; // only 1 reads as true
    EXPECT_EQ(all(), (std::vector<ActivityRecord>{newer, old}));
}

TEST_F(ActivityStoreTest, OpenRefusesWhatIsNotAPlainFolderOrFile)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> arrange;
        std::string message;
        // excluded is true throughout, so textAllowed() can be false just where the check was not
        // reached.
        bool checked; // the failure came after the backup-exclusion check, whose verdict stands
    };
    const Case cases[] = {
        {"folder is a link",
         [](const fs::path& d) {
             fs::create_directories(d.parent_path() / "elsewhere");
             // The link leads to a real folder and is refused all the same.
             fs::create_directory_symlink(d.parent_path() / "elsewhere", d);
         },
         "the activity folder is not a folder", false},
        {"database is a link",
         [](const fs::path& d) {
             fs::create_directories(d);
             // The link must not be followed, or SQLite could create its target outside the
             // folder. On Linux, errno 40 is ELOOP.
             fs::create_symlink(d.parent_path() / "target.sqlite", d / "activity.sqlite");
         },
         "cannot open the activity database (errno 40)", true},
        {"database is not SQLite",
         [](const fs::path& d) {
             fs::create_directories(d);
             // A full page of text without the SQLite header: opening the file works, reading it
             // as a database does not.
             FileUtil::writePrivateFile(d / "activity.sqlite", std::string(4096, 'x'));
         },
         "activity database error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir root;
        // Set before make(), which passes the folder on; a fresh root keeps one case's links and
        // files away from the next.
        dir = root / "Activity";
        c.arrange(dir);
        store = make();
        EXPECT_EQ(failure(store->open()), c.message);
        EXPECT_FALSE(store->isOpen());
        EXPECT_EQ(store->textAllowed(), c.checked);
    }
}

TEST(ActivityRecordJson, OptionalKeysOnlyWhenSetAndRequiredOnesChecked)
{
    const ActivityRecord minimal = record("00000000000000a1", t0);
    const nlohmann::json j = minimal;
    // Comparing parsed values leaves spacing and key order out of it.
    EXPECT_EQ(j, nlohmann::json::parse(R"({"id":"00000000000000a1","at":1700000040000.0,"durationMs":1200,
        "tokenId":"0123456789ab","label":"Ask Claude","mode":"single","tooLong":false,"outcome":"answered"})"));
    EXPECT_EQ(j.get<ActivityRecord>(), minimal);
    const ActivityRecord everything = full("00000000000000a2", t0 + 0.5);
    // Eight required keys and thirteen optional ones.
    EXPECT_EQ(nlohmann::json(everything).size(), 21u);
    EXPECT_EQ(nlohmann::json(everything).get<ActivityRecord>(), everything);

    for (const char* key : {"id", "at", "durationMs", "tokenId", "label", "mode", "tooLong", "outcome"}) {
        nlohmann::json missing = j;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<ActivityRecord>(), std::exception) << key;
    }
    nlohmann::json nulls = j;
    // An explicit null for an optional key reads like a missing key.
    nulls["reason"] = nullptr;
    EXPECT_EQ(nulls.get<ActivityRecord>(), minimal);

    const ActivityCount c{t0, "/v1/ask", "bad-json", 3};
    // Comparing the text pins down the details: keys in alphabetical order, and the minute written
    // as a floating-point number with ".0".
    EXPECT_EQ(nlohmann::json(c).dump(), R"({"count":3,"endpoint":"/v1/ask","minute":1700000040000.0,"outcome":"bad-json"})");
    EXPECT_EQ(nlohmann::json(c).get<ActivityCount>(), c);
}

} // namespace
} // namespace velmora
