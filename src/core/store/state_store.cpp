#include "core/store/state_store.hpp"

#include <nlohmann/json.hpp>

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

} // namespace

asio::awaitable<void> StateStore::setCursor(std::string key, std::string cursor, std::string maxSeq,
                                            std::optional<std::string> sessionId, bool replace)
{
    // The time of the call, not of the lock.
    const double syncedAt = now_();
    auto lock = co_await FileLock::acquire(store_.file(), FileLock::storeTimeoutMs);
    store_.load();
    const auto it = store_.data().cursors.find(key);
    const Cursor* stored = it == store_.data().cursors.end() ? nullptr : &it->second;
    auto next = keep(stored, Cursor{std::move(cursor), std::move(maxSeq), syncedAt, std::move(sessionId)}, replace);
    if (next)
        store_.data().cursors[key] = std::move(*next);
    // Written even when nothing changed. On an error the lock is released as the frame unwinds.
    store_.save();
    lock.release();
}

asio::awaitable<void> StateStore::removeCursor(std::string key)
{
    auto lock = co_await FileLock::acquire(store_.file(), FileLock::storeTimeoutMs);
    store_.load();
    if (const auto it = store_.data().cursors.find(key); it != store_.data().cursors.end())
        store_.data().cursors.erase(it);
    store_.save();
    lock.release();
}

asio::awaitable<void> StateStore::replaceAll(StateData data)
{
    auto lock = co_await FileLock::acquire(store_.file(), FileLock::storeTimeoutMs);
    store_.data() = std::move(data);
    store_.save();
    lock.release();
}

} // namespace velmora
