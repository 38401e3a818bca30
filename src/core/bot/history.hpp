#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/bot/entries.hpp"
#include "core/error.hpp"

// Reading a session's history from a cursor to its end, page by page.
namespace velmora {

struct SyncResult {
    // The cursor with which the last page was fetched.
    std::string cursor;
    // Canonical text of the greatest entry seq seen (or of the given maxSeq).
    std::string maxSeq;
    std::vector<Entry> entries;
    std::optional<Turn> turn;
    std::int64_t pages = 0;

    bool operator==(const SyncResult&) const = default;
};

class HistoryTooLongError : public Error {
public:
    explicit HistoryTooLongError(std::int64_t maxPages);
    std::int64_t maxPages() const { return maxPages_; }

private:
    std::int64_t maxPages_;
};

using FetchPage = std::function<asio::awaitable<Page>(std::string cursor)>;
using OnEntries = std::function<void(const std::vector<Entry>&)>;

// Fetches pages until one is empty or leaves the cursor where it was; fails with SeqError on a
// malformed seq, HistoryTooLongError after maxPages pages that still move on, or fetchPage's error.
asio::awaitable<SyncResult> syncToEnd(std::string cursor, std::string maxSeq, std::int64_t maxPages,
                                      OnEntries onEntries, FetchPage fetchPage);

} // namespace velmora
