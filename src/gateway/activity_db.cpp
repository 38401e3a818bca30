/*
 * Keeps the voice API's request records and per-minute counters in a SQLite database inside a
 * private folder. Opening prepares the folder and file permissions, asks whether texts may be
 * stored, connects, and brings the schema up to date; writing and reading need that connection. A
 * batch goes through prepared statements in one transaction, while reads turn rows back into
 * records and counts. Failures surface as ActivityError, and for failed statements in the schema
 * and write paths SQLite's own wording is kept aside in `lastFailure_`.
 */
#include "gateway/activity_db.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/async/wait_time.hpp"
#include "core/store/file_util.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// A table that exists already is left as it is by IF NOT EXISTS, so a new column must also be
// listed in `laterColumns` to reach older databases.
constexpr const char* recordsTable =
    "CREATE TABLE IF NOT EXISTS records(\n"
    "  id TEXT PRIMARY KEY, at INTEGER NOT NULL, duration_ms INTEGER NOT NULL,\n"
    "  baseline_ms INTEGER, send_ms INTEGER, reply_ms INTEGER,\n"
    "  token_id TEXT NOT NULL, label TEXT NOT NULL, mode TEXT NOT NULL, siri_lang TEXT,\n"
    "  bot_key TEXT, bot_name TEXT, run INTEGER, step INTEGER,\n"
    "  question TEXT, too_long INTEGER NOT NULL, spoken TEXT, outcome TEXT NOT NULL, reason TEXT,\n"
    "  delivery INTEGER, interim INTEGER)";
// Columns that older databases lack, added in this order.
constexpr const char* laterColumns[] = {"delivery", "interim"};
constexpr const char* recordsIndex = "CREATE INDEX IF NOT EXISTS records_at ON records(at)";
constexpr const char* countsTable =
    "CREATE TABLE IF NOT EXISTS counts(minute INTEGER NOT NULL, endpoint TEXT NOT NULL, outcome TEXT NOT NULL, "
    "n INTEGER NOT NULL, PRIMARY KEY(minute, endpoint, outcome))";

// Insert and select share this one list, and its order fixes the numbers in bindRecord (from 1)
// and readRecord (from 0): "delivery" is parameter 20 and column 19. A new column needs a change
// in all of these places and one more "?" in the insert.
#define VELMORA_ACTIVITY_COLUMNS                                                                                      \
    "id, at, duration_ms, baseline_ms, send_ms, reply_ms, token_id, label, mode, siri_lang, bot_key, bot_name, run, " \
    "step, question, too_long, spoken, outcome, reason, delivery, interim"
constexpr const char* insertRecord = "INSERT OR IGNORE INTO records(" VELMORA_ACTIVITY_COLUMNS
                                     ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* selectRecent =
    "SELECT " VELMORA_ACTIVITY_COLUMNS " FROM records ORDER BY at DESC, rowid DESC LIMIT ?";
#undef VELMORA_ACTIVITY_COLUMNS
// Adds to a stored counter instead of replacing it: 5 stored and 3 in the batch give 8. Repeated
// keys within a batch add up the same way.
constexpr const char* upsertCount =
    "INSERT INTO counts(minute, endpoint, outcome, n) VALUES(?,?,?,?) "
    "ON CONFLICT(minute, endpoint, outcome) DO UPDATE SET n = n + excluded.n";
constexpr const char* selectCounts = "SELECT minute, endpoint, outcome, n FROM counts ORDER BY minute, endpoint, outcome";

constexpr const char* notOpen = "the activity database is not open";
constexpr const char* dbError = "activity database error";
constexpr const char* cannotOpen = "cannot open the activity database";
constexpr const char* cannotRead = "cannot read activity";

std::string errnoText(int e)
{
    return " (errno " + std::to_string(e) + ")";
}

// One prepared statement, finalised when it goes. Texts are bound without a copy: the values
// outlive every step made with them.
class Statement {
public:
    // A failed prepare leaves `stmt_` null, so ok() must be asked before binding or stepping.
    // Finalising a null statement does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    // SQLITE_STATIC makes SQLite keep the pointer, so the string must stay alive and unchanged
    // until reset() or the end of the statement. A temporary must not be passed here.
    void bind(int i, const std::string& v)
    {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    template <class T>
    void bind(int i, const std::optional<T>& v)
    {
        if (v)
            bind(i, *v);
        else
            sqlite3_bind_null(stmt_, i);
    }

    int step() { return sqlite3_step(stmt_); }
    // Readies the statement for the next row: the reset allows new bindings, and clearing drops
    // the pointers to the last row's strings.
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    std::optional<std::string> text(int col) const
    {
        if (sqlite3_column_type(stmt_, col) == SQLITE_NULL)
            return std::nullopt;
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its size. The explicit length also preserves embedded zero bytes.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
    }
    std::optional<std::int64_t> integer(int col) const
    {
        if (sqlite3_column_type(stmt_, col) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(stmt_, col);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Parameters count from 1 in the order of the shared column list. `r` must outlive the step, since
// its texts are bound in place.
void bindRecord(Statement& s, const ActivityRecord& r)
{
    s.bind(1, r.id);
    s.bind(2, WaitTime::wholeMs(r.at));
    s.bind(3, r.durationMs);
    s.bind(4, r.baselineMs);
    s.bind(5, r.sendMs);
    s.bind(6, r.replyMs);
    s.bind(7, r.tokenId);
    s.bind(8, r.label);
    s.bind(9, r.mode);
    s.bind(10, r.siriLang);
    s.bind(11, r.botKey);
    s.bind(12, r.botName);
    s.bind(13, r.run);
    s.bind(14, r.step);
    s.bind(15, r.question);
    s.bind(16, std::int64_t{r.tooLong ? 1 : 0});
    s.bind(17, r.spoken);
    s.bind(18, r.outcome);
    s.bind(19, r.reason);
    s.bind(20, r.delivery);
    s.bind(21, r.interim);
}

// A NULL in a column that is not optional reads as the empty text or 0.
ActivityRecord readRecord(const Statement& s)
{
    ActivityRecord r;
    r.id = s.text(0).value_or("");
    r.at = static_cast<double>(s.integer(1).value_or(0));
    r.durationMs = s.integer(2).value_or(0);
    r.baselineMs = s.integer(3);
    r.sendMs = s.integer(4);
    r.replyMs = s.integer(5);
    r.tokenId = s.text(6).value_or("");
    r.label = s.text(7).value_or("");
    r.mode = s.text(8).value_or("");
    r.siriLang = s.text(9);
    r.botKey = s.text(10);
    r.botName = s.text(11);
    r.run = s.integer(12);
    r.step = s.integer(13);
    r.question = s.text(14);
    // An absent value compares unequal to 1 and so reads as false.
    r.tooLong = s.integer(15) == 1;
    r.spoken = s.text(16);
    r.outcome = s.text(17).value_or("");
    r.reason = s.text(18);
    r.delivery = s.integer(19);
    r.interim = s.integer(20);
    return r;
}

} // namespace

ActivityDb::ActivityDb(fs::path dir) : dir_(std::move(dir)) {}

ActivityDb::~ActivityDb()
{
    close();
}

fs::path ActivityDb::file() const
{
    return dir_ / fileName;
}

std::vector<fs::path> ActivityDb::files() const
{
    return Home::activityDatabaseFiles(dir_);
}

// When this throws, no connection stays open and the call can be repeated. The order matters: the
// folder is checked first, then the file is created with its mode, and only then does SQLite see
// it.
bool ActivityDb::open(const ExclusionCheck& exclusionCheck)
{
    if (db_ != nullptr)
        return textAllowed_;
    FileUtil::ensurePrivateDir(dir_);
    struct stat st {};
    // lstat does not follow links, so a link to a folder is refused too.
    if (::lstat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw ActivityError("the activity folder is not a folder");
    textAllowed_ = exclusionCheck(dir_);

    const auto all = files();
    // Creates a missing file or opens the existing one, and fails if the last path component is a
    // link. The descriptor is closed before SQLite opens the file, because closing any descriptor
    // of a file drops the process's POSIX locks on it.
    const int fd = ::open(all[0].c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int e = errno;
        throw ActivityError(std::string(cannotOpen) + errnoText(e));
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    // SQLite creates these with the umask's mode; a link is left alone (chmod would follow it).
    for (std::size_t i = 1; i < all.size(); ++i) {
        struct stat side {};
        if (::lstat(all[i].c_str(), &side) == 0 && S_ISREG(side.st_mode) && (side.st_mode & 077) != 0)
            ::chmod(all[i].c_str(), 0600);
    }

    // SQLITE_OPEN_NOFOLLOW refuses a link anywhere in the path, so links among the parent folders
    // are resolved first. realpath allocates the result, which is freed once copied.
    char* real = ::realpath(dir_.c_str(), nullptr);
    if (real == nullptr)
        throw ActivityError(cannotOpen);
    const std::string path = std::string(real) + "/" + fileName;
    std::free(real);

    sqlite3* handle = nullptr;
    // There is no CREATE flag because the file exists by now; SQLite takes an empty file as a new
    // database. NOMUTEX leaves out the connection's own locking, so two threads must not use it at
    // once.
    const int rc = sqlite3_open_v2(path.c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK || handle == nullptr) {
        // SQLite may hand out a handle even when opening fails, and it must be closed as well;
        // closing null does nothing.
        sqlite3_close(handle);
        throw ActivityError(cannotOpen);
    }
    // Set before the schema work because exec() and columns() use it; the catch below closes it
    // again if a step fails.
    db_ = handle;
    try {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec(recordsTable);
        const auto have = columns("records");
        // Only missing columns are added. They allow NULL, so rows from before the change read as
        // having no value there.
        for (const char* name : laterColumns)
            if (std::find(have.begin(), have.end(), name) == have.end())
                exec(("ALTER TABLE records ADD COLUMN " + std::string(name) + " INTEGER").c_str());
        exec(recordsIndex);
        exec(countsTable);
    } catch (...) {
        close();
        throw;
    }
    return textAllowed_;
}

// Can be called repeatedly: the pointer is cleared, so the destructor does nothing after an
// explicit close.
void ActivityDb::close()
{
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void ActivityDb::exec(const char* sql)
{
    if (db_ == nullptr)
        throw ActivityError(notOpen);
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        lastFailure_ = sqlite3_errstr(rc);
        throw ActivityError(dbError);
    }
}

std::vector<std::string> ActivityDb::columns(const char* table)
{
    Statement s(db_, ("PRAGMA table_info(" + std::string(table) + ")").c_str());
    if (!s.ok())
        throw ActivityError("cannot read the activity schema");
    std::vector<std::string> names;
    while (s.step() == SQLITE_ROW)
        if (auto name = s.text(1))
            names.push_back(std::move(*name));
    return names;
}

void ActivityDb::write(const Batch& batch)
{
    const auto stepAll = [this](Statement& s) {
        const int rc = s.step();
        // Neither statement returns rows, so anything but DONE is a failure. The reset comes after
        // the error text is stored.
        if (rc != SQLITE_DONE) {
            lastFailure_ = sqlite3_errstr(rc);
            throw ActivityError(dbError);
        }
        s.reset();
    };
    const auto prepare = [this](Statement& s) {
        if (!s.ok()) {
            lastFailure_ = sqlite3_errmsg(db_);
            throw ActivityError(dbError);
        }
    };
    // Takes the write lock up front, so a competing writer shows here and not midway. It stands
    // outside the try because a failed BEGIN leaves nothing to roll back.
    exec("BEGIN IMMEDIATE");
    try {
        if (!batch.records.empty()) {
            Statement insert(db_, insertRecord);
            prepare(insert);
            for (const auto& r : batch.records) {
                bindRecord(insert, r);
                stepAll(insert);
            }
        }
        if (!batch.counts.empty()) {
            Statement upsert(db_, upsertCount);
            prepare(upsert);
            for (const auto& c : batch.counts) {
                upsert.bind(1, WaitTime::wholeMs(c.minute));
                upsert.bind(2, c.endpoint);
                upsert.bind(3, c.outcome);
                upsert.bind(4, c.count);
                stepAll(upsert);
            }
        }
        exec("COMMIT");
    } catch (...) {
        // Calls SQLite directly: exec() could throw in place of the original error and overwrite
        // `lastFailure_`. The statements are finalised by now, as their scopes lie inside the try.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<ActivityRecord> ActivityDb::recent(std::int64_t limit)
{
    if (db_ == nullptr)
        throw ActivityError(notOpen);
    Statement s(db_, selectRecent);
    if (!s.ok())
        throw ActivityError(cannotRead);
    // SQLite reads a negative LIMIT as no limit at all, so -1 is turned into 0 and returns no
    // rows.
    s.bind(1, limit < 1 ? std::int64_t{0} : limit);
    std::vector<ActivityRecord> out;
    // A failure part way through ends the list with the rows read so far.
    while (s.step() == SQLITE_ROW)
        out.push_back(readRecord(s));
    return out;
}

std::vector<ActivityCount> ActivityDb::counts()
{
    if (db_ == nullptr)
        throw ActivityError(notOpen);
    Statement s(db_, selectCounts);
    if (!s.ok())
        throw ActivityError(cannotRead);
    std::vector<ActivityCount> out;
    // Any result other than a row ends the loop, so an error part way leaves a shorter list. The
    // braces fill ActivityCount by position.
    while (s.step() == SQLITE_ROW)
        out.push_back(ActivityCount{static_cast<double>(s.integer(0).value_or(0)), s.text(1).value_or(""),
                                    s.text(2).value_or(""), s.integer(3).value_or(0)});
    return out;
}

// Stops at the first file that cannot be deleted and leaves those after it in place; a repeated
// call skips the ones already gone.
void ActivityDb::removeFiles()
{
    for (const auto& f : files()) {
        if (::unlink(f.c_str()) == 0 || errno == ENOENT)
            continue;
        const int e = errno;
        throw ActivityError("cannot delete " + f.filename().string() + errnoText(e));
    }
}

} // namespace velmora
