#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "core/store/log.hpp"
#include "gateway/activity_db.hpp"
#include "gateway/activity_record.hpp"

namespace velmora {

// The activity database of the data folder's "Activity" folder: what the voice API handled, and
// per-minute counters. Lives on the core thread and is always owned by a shared_ptr, which its
// write task holds. A request never waits for the disk: add and count only change memory; one
// task writes all that is queued in one transaction, on the store's own thread, as soon as the
// core loop gets to it. Readers write the queue first, so they see everything added before them.
class ActivityStore : public std::enable_shared_from_this<ActivityStore> {
public:
    static constexpr std::size_t queueLimit = 1000;
    static constexpr const char* fileName = ActivityDb::fileName;

    using Clock = std::function<double()>;
    using ExclusionCheck = ActivityDb::ExclusionCheck;

    struct Options {
        std::filesystem::path dir;
        Clock now; // ms since 1970; default: the system clock
        // Whether the folder is excluded from backups, which texts need; default:
        // BackupExclusion::exclude. Called on the store's thread at every open.
        ExclusionCheck exclusionCheck;
        LogFn log; // hears of batches a failed write lost
    };

    struct Latest {
        double at = 0;
        std::string outcome;
        bool operator==(const Latest&) const = default;
    };

    // `executor` is the core loop's: every operation runs there.
    static std::shared_ptr<ActivityStore> create(asio::any_io_executor executor, Options options);
    ~ActivityStore();
    ActivityStore(const ActivityStore&) = delete;
    ActivityStore& operator=(const ActivityStore&) = delete;

    std::filesystem::path file() const;
    // activity.sqlite and its -wal, -shm and -journal files.
    std::vector<std::filesystem::path> files() const;
    // Texts may be stored: decided again at every open.
    bool textAllowed() const { return textAllowed_; }
    bool isOpen() const { return isOpen_; }

    // Opens once; throws ActivityError or the private-folder check's FileError.
    asio::awaitable<void> open();
    // Closes the connection; what is queued stays queued.
    asio::awaitable<void> close();

    // Queued for the next write; ignored while closed or when older than the last clear. With
    // queueLimit records waiting, the record is dropped and counted as "queue"/"dropped".
    void add(ActivityRecord record);
    // One more request of this endpoint and outcome in the current minute.
    void count(std::string_view endpoint, std::string_view outcome);
    // Writes what is queued in one transaction and returns when it is on disk. Never throws:
    // a failed transaction is rolled back, its batch is lost and one "activity-write-error"
    // event says so.
    asio::awaitable<void> flush();

    // Newest first, later insert first among equal times; a limit below 1 reads none.
    asio::awaitable<std::vector<ActivityRecord>> recent(std::int64_t limit);
    asio::awaitable<std::optional<Latest>> latest();
    asio::awaitable<std::vector<ActivityCount>> counts();
    // Forgets what is queued, deletes the database files and opens an empty database; records
    // stamped before now are refused from then on.
    asio::awaitable<void> clear();

private:
    struct Writer;

    ActivityStore(asio::any_io_executor executor, Options options);
    static asio::awaitable<void> drain(std::shared_ptr<ActivityStore> self);
    void bump(std::string_view endpoint, std::string_view outcome);
    void schedule();

    asio::any_io_executor executor_;
    Options opt_;
    std::unique_ptr<Writer> writer_;
    bool textAllowed_ = false;
    bool isOpen_ = false;
    std::vector<ActivityRecord> queue_;
    double clearedAt_ = 0;
    std::map<std::string, ActivityCount> pendingCounts_;
    bool drainScheduled_ = false; // something waits for the write task
    bool draining_ = false;       // the write task exists
};

} // namespace velmora
