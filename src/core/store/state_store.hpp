#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "core/store/json_file.hpp"

namespace velmora {

// How far a bot's session has been read.
struct Cursor {
    std::string cursor;  // the updated sequence number the next history read starts after
    std::string maxSeq;  // greatest entry sequence number seen
    double syncedAt = 0; // ms since 1970
    std::optional<std::string> sessionId;

    bool operator==(const Cursor&) const = default;
};

// The content of state.json.
struct StateData {
    std::map<std::string, Cursor, std::less<>> cursors;

    bool operator==(const StateData&) const = default;
};

void to_json(nlohmann::json& j, const Cursor& cursor);
void from_json(const nlohmann::json& j, Cursor& cursor);
void to_json(nlohmann::json& j, const StateData& data);
void from_json(const nlohmann::json& j, StateData& data);

// Owns state.json inside the process; lives on the core thread. Every change takes the
// sidecar lock, reloads (except replaceAll) and rewrites the whole file. Changes queue in the
// order they are made; a change that finds others queued behind it when it gets the lock applies
// them all in the same rewrite. The file work runs on the worker pool; the table in memory
// changes on the core thread, when a rewrite has ended.
class StateStore {
public:
    using Clock = std::function<double()>;

    explicit StateStore(std::filesystem::path file, Clock now = {});
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    const std::filesystem::path& file() const { return store_.file(); }
    const StateData& data() const { return store_.data(); }
    const std::string& fingerprint() const { return store_.fingerprint(); }

    StateStore& load();
    void refresh();
    std::optional<Cursor> cursor(std::string_view key) const;

    // Stores a position under the keep rules: a position from another session or an older
    // position never overwrites the stored one unless `replace`; maxSeq only grows.
    asio::awaitable<void> setCursor(std::string key, std::string cursor, std::string maxSeq,
                                    std::optional<std::string> sessionId, bool replace);
    asio::awaitable<void> removeCursor(std::string key);
    // Makes `data` the table and the file without reading the file first.
    asio::awaitable<void> replaceAll(StateData data);

private:
    struct Change;
    using Queued = std::shared_ptr<Change>;

    // Queues the change and returns once it is written, or throws what stopped it.
    asio::awaitable<void> submit(Queued change);
    // Writes the queued changes, the first of which is the caller's, in one locked rewrite.
    asio::awaitable<void> writeQueued();
    // Hands the writing on to the change now first in the queue, if any.
    void passTurn();

    JsonFile<StateData> store_;
    Clock now_;
    std::deque<Queued> queue_;
    bool writing_ = false;
};

} // namespace velmora
