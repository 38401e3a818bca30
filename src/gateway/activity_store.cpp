#include "gateway/activity_store.hpp"

#include <cmath>
#include <cstdio>
#include <exception>
#include <type_traits>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include "core/ask/protocol_filter.hpp"
#include "core/store/file_util.hpp"
#include "gateway/backup_exclusion.hpp"

namespace velmora {

// The connection and the one thread that uses it; jobs run in the order they were given.
struct ActivityStore::Writer {
    asio::thread_pool thread{1};
    ActivityDb db;

    explicit Writer(std::filesystem::path dir) : db(std::move(dir)) {}
    // Lets the queued jobs finish; the connection closes with `db`.
    ~Writer() { thread.join(); }

    // Runs job(db) on the writer thread; the awaiting coroutine resumes on its own executor
    // with the result or the exception.
    template <class F>
    auto run(F job) -> asio::awaitable<std::invoke_result_t<F&, ActivityDb&>>
    {
        using R = std::invoke_result_t<F&, ActivityDb&>;
        co_return co_await asio::co_spawn(
            thread.get_executor(),
            [this, job = std::move(job)]() mutable -> asio::awaitable<R> { co_return job(db); },
            asio::use_awaitable);
    }
};

namespace {

struct WriteFailure {
    std::string error;
    std::string detail;
};

// One transaction on the writer thread. Texts are cleaned here rather than on the core thread.
std::optional<WriteFailure> writeBatch(ActivityDb& db, ActivityDb::Batch& batch)
{
    for (auto& r : batch.records) {
        if (r.question)
            r.question = ProtocolFilter::clean(*r.question, std::nullopt);
        if (r.spoken)
            r.spoken = ProtocolFilter::clean(*r.spoken, std::nullopt);
    }
    try {
        db.write(batch);
        return std::nullopt;
    } catch (const std::exception& e) {
        return WriteFailure{Log::errorName(std::current_exception()),
                            db.lastFailure().empty() ? e.what() : db.lastFailure()};
    }
}

// Opens on the writer thread; the exclusion check's verdict comes back also when a later step fails.
struct Opening {
    bool textAllowed = false;
    std::exception_ptr error;
};

Opening openDb(ActivityDb& db, const ActivityDb::ExclusionCheck& check, bool removeFirst)
{
    Opening out;
    try {
        if (removeFirst) {
            db.close();
            db.removeFiles();
        }
        db.open(check);
    } catch (...) {
        out.error = std::current_exception();
    }
    out.textAllowed = db.textAllowed();
    return out;
}

} // namespace

std::shared_ptr<ActivityStore> ActivityStore::create(asio::any_io_executor executor, Options options)
{
    return std::shared_ptr<ActivityStore>(new ActivityStore(std::move(executor), std::move(options)));
}

ActivityStore::ActivityStore(asio::any_io_executor executor, Options options)
    : executor_(std::move(executor))
    , opt_(std::move(options))
    , writer_(std::make_unique<Writer>(opt_.dir))
{
    if (!opt_.now)
        opt_.now = FileUtil::nowMs;
    if (!opt_.exclusionCheck)
        opt_.exclusionCheck = BackupExclusion::exclude;
}

ActivityStore::~ActivityStore() = default;

std::filesystem::path ActivityStore::file() const
{
    return writer_->db.file();
}

std::vector<std::filesystem::path> ActivityStore::files() const
{
    return writer_->db.files();
}

asio::awaitable<void> ActivityStore::open()
{
    if (isOpen_)
        co_return;
    const Opening opened =
        co_await writer_->run([check = opt_.exclusionCheck](ActivityDb& db) { return openDb(db, check, false); });
    textAllowed_ = opened.textAllowed;
    if (opened.error)
        std::rethrow_exception(opened.error);
    isOpen_ = true;
}

asio::awaitable<void> ActivityStore::close()
{
    isOpen_ = false;
    co_await writer_->run([](ActivityDb& db) { db.close(); });
    // An open or clear given before this close may have ended meanwhile and marked the store open;
    // the writer ran its job first, so the connection is closed now.
    isOpen_ = false;
}

void ActivityStore::add(ActivityRecord record)
{
    if (!isOpen_)
        return;
    // Also refuses a time that is not a number.
    if (!(record.at >= clearedAt_))
        return;
    if (queue_.size() >= queueLimit) {
        bump("queue", "dropped");
        return;
    }
    if (!textAllowed_) {
        record.question.reset();
        record.spoken.reset();
    }
    queue_.push_back(std::move(record));
    schedule();
}

void ActivityStore::count(std::string_view endpoint, std::string_view outcome)
{
    if (!isOpen_)
        return;
    bump(endpoint, outcome);
    schedule();
}

void ActivityStore::bump(std::string_view endpoint, std::string_view outcome)
{
    const double minute = std::floor(opt_.now() / 60000.0) * 60000.0;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.0f|", minute);
    std::string key = stamp;
    key += endpoint;
    key += '|';
    key += outcome;
    auto [it, fresh] = pendingCounts_.try_emplace(std::move(key));
    if (fresh)
        it->second = ActivityCount{minute, std::string(endpoint), std::string(outcome), 0};
    ++it->second.count;
}

void ActivityStore::schedule()
{
    drainScheduled_ = true;
    if (draining_)
        return;
    draining_ = true;
    asio::co_spawn(executor_, drain(shared_from_this()), asio::detached);
}

// One write at a time: what arrives while a batch is being written waits for the next one.
asio::awaitable<void> ActivityStore::drain(std::shared_ptr<ActivityStore> self)
{
    while (self->drainScheduled_)
        co_await self->flush();
    self->draining_ = false;
}

asio::awaitable<void> ActivityStore::flush()
{
    drainScheduled_ = false;
    if (!isOpen_)
        co_return;
    ActivityDb::Batch batch;
    batch.records = std::move(queue_);
    queue_.clear();
    batch.counts.reserve(pendingCounts_.size());
    for (auto& [key, c] : pendingCounts_)
        batch.counts.push_back(std::move(c));
    pendingCounts_.clear();
    // An empty batch still waits for the writes before it.
    const std::size_t records = batch.records.size();
    const std::size_t counters = batch.counts.size();
    const auto failure = co_await writer_->run([batch = std::move(batch)](ActivityDb& db) mutable {
        return batch.empty() ? std::nullopt : writeBatch(db, batch);
    });
    if (failure && opt_.log)
        opt_.log({{"event", "activity-write-error"},
                  {"error", failure->error},
                  {"detail", failure->detail},
                  {"records", records},
                  {"counts", counters}});
}

asio::awaitable<std::vector<ActivityRecord>> ActivityStore::recent(std::int64_t limit)
{
    co_await flush();
    co_return co_await writer_->run([limit](ActivityDb& db) { return db.recent(limit); });
}

asio::awaitable<std::optional<ActivityStore::Latest>> ActivityStore::latest()
{
    const auto newest = co_await recent(1);
    if (newest.empty())
        co_return std::nullopt;
    co_return Latest{newest.front().at, newest.front().outcome};
}

asio::awaitable<std::vector<ActivityCount>> ActivityStore::counts()
{
    co_await flush();
    co_return co_await writer_->run([](ActivityDb& db) { return db.counts(); });
}

asio::awaitable<void> ActivityStore::clear()
{
    clearedAt_ = opt_.now();
    queue_.clear();
    pendingCounts_.clear();
    // What is added meanwhile queues as before and is written into the new database.
    const Opening opened =
        co_await writer_->run([check = opt_.exclusionCheck](ActivityDb& db) { return openDb(db, check, true); });
    textAllowed_ = opened.textAllowed;
    isOpen_ = !opened.error;
    if (opened.error)
        std::rethrow_exception(opened.error);
}

} // namespace velmora
