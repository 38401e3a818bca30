#include "core/store/state_store.hpp"

#include <exception>
#include <vector>

#include <asio/post.hpp>
#include <asio/system_error.hpp>
#include <asio/this_coro.hpp>
#include <nlohmann/json.hpp>

#include "core/async/cancellation.hpp"
#include "core/async/shared_task.hpp"
#include "core/async/worker_pool.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/json_field.hpp"
#include "core/store/seq.hpp"

namespace velmora {

void to_json(nlohmann::json& j, const Cursor& c)
{
    j = nlohmann::json{{"cursor", c.cursor}, {"maxSeq", c.maxSeq}, {"syncedAt", c.syncedAt}};
    JsonField::putIfSet(j, "sessionId", c.sessionId);
}

void from_json(const nlohmann::json& j, Cursor& c)
{
    using namespace JsonField;
    object(j);
    c.cursor = requiredString(j, "cursor");
    c.maxSeq = requiredString(j, "maxSeq");
    c.syncedAt = requiredNumber(j, "syncedAt");
    c.sessionId = optionalString(j, "sessionId");
}

void to_json(nlohmann::json& j, const StateData& d)
{
    auto cursors = nlohmann::json::object();
    for (const auto& [key, c] : d.cursors)
        cursors[key] = c;
    j = nlohmann::json{{"cursors", std::move(cursors)}};
}

void from_json(const nlohmann::json& j, StateData& d)
{
    using namespace JsonField;
    object(j);
    d = StateData();
    if (const auto* cursors = member(j, "cursors"))
        for (const auto& [key, c] : object(*cursors).items())
            d.cursors[key] = c.get<Cursor>();
}

StateStore::StateStore(std::filesystem::path file, Clock now)
    : store_(std::move(file)), now_(now ? std::move(now) : Clock(FileUtil::nowMs))
{
}

StateStore& StateStore::load()
{
    store_.load();
    return *this;
}

void StateStore::refresh()
{
    store_.refresh();
}

std::optional<Cursor> StateStore::cursor(std::string_view key) const
{
    const auto it = store_.data().cursors.find(key);
    if (it == store_.data().cursors.end())
        return std::nullopt;
    return it->second;
}

namespace {

// The entry to store, or none when the stored one stays. Throws SeqError on the comparing path.
std::optional<Cursor> keep(const Cursor* stored, Cursor next, bool replace)
{
    if (stored == nullptr)
        return next;
    if (!next.sessionId)
        next.sessionId = stored->sessionId;
    if (replace)
        return next;
    if (next.sessionId && stored->sessionId && *next.sessionId != *stored->sessionId)
        return std::nullopt;
    const Seq storedCursor = Seq::parse(stored->cursor);
    const Seq newCursor = Seq::parse(next.cursor);
    if (newCursor < storedCursor)
        return std::nullopt;
    const Seq storedMax = Seq::parse(stored->maxSeq);
    const Seq newMax = Seq::parse(next.maxSeq);
    if (storedMax > newMax)
        next.maxSeq = stored->maxSeq;
    return next;
}

// One change of the table as it was asked for.
struct Edit {
    enum class Kind { set, remove, replaceAll };
    Kind kind = Kind::set;
    std::string key;
    Cursor next;       // set
    bool replace = false; // set
    StateData table;   // replaceAll
};

void apply(StateData& data, const Edit& edit)
{
    switch (edit.kind) {
    case Edit::Kind::set: {
        const auto it = data.cursors.find(edit.key);
        auto next = keep(it == data.cursors.end() ? nullptr : &it->second, edit.next, edit.replace);
        if (next)
            data.cursors[edit.key] = std::move(*next);
        break;
    }
    case Edit::Kind::remove:
        if (const auto it = data.cursors.find(edit.key); it != data.cursors.end())
            data.cursors.erase(it);
        break;
    case Edit::Kind::replaceAll:
        data = edit.table;
        break;
    }
}

// What one locked rewrite did: the table as read and changed (none when the file could not be
// read and nothing replaced it), and each edit's error, none for an edit that was written.
struct Rewritten {
    std::optional<JsonFile<StateData>> file;
    std::vector<std::exception_ptr> errors;
};

// Under the lock, on a worker: one read, the edits in the order asked, one write when any took
// effect (also when it left its entry as it was). An edit that fails leaves the table as it was for
// the others; one that cannot be applied because the file could not be read gets the reader's error.
Rewritten rewrite(const std::filesystem::path& path, const std::vector<Edit>& edits)
{
    Rewritten out;
    out.errors.resize(edits.size());
    JsonFile<StateData> file(path);
    bool haveTable = true;
    std::exception_ptr unread;
    // replaceAll does not read: only the edits before it need the file.
    if (edits.front().kind != Edit::Kind::replaceAll) {
        try {
            file.load();
        } catch (...) {
            unread = std::current_exception();
            haveTable = false;
        }
    }
    bool changed = false;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        if (edits[i].kind == Edit::Kind::replaceAll) {
            unread = nullptr;
            haveTable = true;
        }
        if (unread) {
            out.errors[i] = unread;
            continue;
        }
        try {
            apply(file.data(), edits[i]);
            changed = true;
        } catch (...) {
            out.errors[i] = std::current_exception();
        }
    }
    if (changed) {
        try {
            file.save();
        } catch (...) {
            const auto failed = std::current_exception();
            for (auto& error : out.errors)
                if (!error)
                    error = failed;
        }
    }
    if (haveTable)
        out.file.emplace(std::move(file));
    return out;
}

} // namespace

struct StateStore::Change {
    Edit edit;
    // Set when the change was written (true) or failed, or when its turn has come to write the
    // queued changes itself (false).
    SharedTask<bool> turn;
};

asio::awaitable<void> StateStore::setCursor(std::string key, std::string cursor, std::string maxSeq,
                                            std::optional<std::string> sessionId, bool replace)
{
    auto change = std::make_shared<Change>();
    // The time of the call, not of the lock.
    change->edit = Edit{Edit::Kind::set, std::move(key),
                        Cursor{std::move(cursor), std::move(maxSeq), now_(), std::move(sessionId)}, replace, {}};
    co_await submit(std::move(change));
}

asio::awaitable<void> StateStore::removeCursor(std::string key)
{
    auto change = std::make_shared<Change>();
    change->edit = Edit{Edit::Kind::remove, std::move(key), {}, false, {}};
    co_await submit(std::move(change));
}

asio::awaitable<void> StateStore::replaceAll(StateData data)
{
    auto change = std::make_shared<Change>();
    change->edit = Edit{Edit::Kind::replaceAll, {}, {}, false, std::move(data)};
    co_await submit(std::move(change));
}

asio::awaitable<void> StateStore::submit(Queued change)
{
    // Once queued, a change is seen through even when its caller is cancelled: its turn may come to
    // write the changes queued behind it. Only the wait for the lock ends early on a cancellation.
    const bool throwing = co_await asio::this_coro::throw_if_cancelled();
    co_await asio::this_coro::throw_if_cancelled(false);
    std::exception_ptr failure;
    try {
        queue_.push_back(change);
        const bool written = writing_ && co_await change->turn.result();
        if (!written) {
            writing_ = true;
            co_await writeQueued();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await asio::this_coro::throw_if_cancelled(throwing);
    if (failure)
        std::rethrow_exception(failure);
}

asio::awaitable<void> StateStore::writeQueued()
{
    const std::size_t waiting = queue_.size();
    std::exception_ptr failure;
    FileLock held;
    try {
        held = co_await FileLock::acquire(store_.file(), FileLock::storeTimeoutMs);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A cancelled caller gives up its own change only; a time-out or a lock error meets every
        // change that has waited as long.
        const std::size_t failed = isCancellation(failure) ? 1 : waiting;
        for (std::size_t i = 1; i < failed; ++i)
            queue_[i]->turn.fail(failure);
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(failed));
        passTurn();
        std::rethrow_exception(failure);
    }

    // Everything queued by now goes into this rewrite.
    std::vector<Queued> batch(queue_.begin(), queue_.end());
    queue_.clear();
    // The worker owns what it works on, whatever becomes of this frame meanwhile.
    auto edits = std::make_shared<std::vector<Edit>>();
    edits->reserve(batch.size());
    for (const auto& c : batch)
        edits->push_back(std::move(c->edit));
    auto lock = std::make_shared<FileLock>(std::move(held));
    Rewritten done;
    try {
        done = co_await WorkerPool::run<Rewritten>([path = store_.file(), edits, lock] {
            auto out = rewrite(path, *edits);
            lock->release();
            return out;
        });
    } catch (...) {
        failure = std::current_exception();
    }
    lock->release();
    if (failure) {
        for (std::size_t i = 1; i < batch.size(); ++i)
            batch[i]->turn.fail(failure);
        passTurn();
        std::rethrow_exception(failure);
    }

    if (done.file) {
        // The table it replaces is freed on a worker: at a thousand bots that is most of what a
        // rewrite costs this thread.
        StateData replaced;
        std::swap(replaced, store_.data());
        store_ = std::move(*done.file);
        asio::post(WorkerPool::pool(), [replaced = std::move(replaced)] {});
    }
    for (std::size_t i = 1; i < batch.size(); ++i) {
        if (done.errors[i])
            batch[i]->turn.fail(done.errors[i]);
        else
            batch[i]->turn.set(true);
    }
    passTurn();
    if (done.errors.front())
        std::rethrow_exception(done.errors.front());
}

void StateStore::passTurn()
{
    if (queue_.empty())
        writing_ = false;
    else
        queue_.front()->turn.set(false);
}

} // namespace velmora
