#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/store/home.hpp"
#include "gateway/activity_record.hpp"

struct sqlite3;

namespace velmora {

// The SQLite connection of the activity database in one folder. Every call blocks on the disk, so
// the activity store makes them on a thread of its own; one instance is used by one thread at a time.
class ActivityDb {
public:
    using ExclusionCheck = std::function<bool(const std::filesystem::path&)>;

    static constexpr const char* fileName = Home::activityDatabaseName;

    // What one write transaction holds.
    struct Batch {
        std::vector<ActivityRecord> records;
        std::vector<ActivityCount> counts;
        bool empty() const { return records.empty() && counts.empty(); }
    };

    explicit ActivityDb(std::filesystem::path dir);
    ~ActivityDb();
    ActivityDb(const ActivityDb&) = delete;
    ActivityDb& operator=(const ActivityDb&) = delete;

    std::filesystem::path file() const;
    // The database and its -wal, -shm and -journal files, in that order.
    std::vector<std::filesystem::path> files() const;
    bool isOpen() const { return db_ != nullptr; }
    // The verdict of the last exclusion check, which stands also when the open failed after it.
    bool textAllowed() const { return textAllowed_; }

    // Makes the folder private, creates the file 0600 without following links, opens it (WAL,
    // synchronous NORMAL), creates or migrates the schema. Returns whether texts may be stored
    // (the exclusion check's verdict, asked at every open). No effect when open already.
    bool open(const ExclusionCheck& exclusionCheck);
    void close();

    // One transaction: every record (a known id is ignored), every counter added to its stored
    // count. On a failure it rolls back and throws "activity database error" (also when closed).
    void write(const Batch& batch);
    // Newest first (equal times: the later insert first); a limit below 1 reads none.
    std::vector<ActivityRecord> recent(std::int64_t limit);
    // Ordered by minute, endpoint, outcome.
    std::vector<ActivityCount> counts();
    // Deletes the four files of a closed database; a missing one is skipped.
    void removeFiles();

    // SQLite's sentence for the last failed statement ("database is locked"); for the log.
    const std::string& lastFailure() const { return lastFailure_; }

private:
    void exec(const char* sql);
    std::vector<std::string> columns(const char* table);

    std::filesystem::path dir_;
    sqlite3* db_ = nullptr;
    bool textAllowed_ = false;
    std::string lastFailure_;
};

} // namespace velmora
