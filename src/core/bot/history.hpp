#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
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

using FetchPage = std::function<asio::awaitable<HistoryPage>(std::string cursor)>;
using OnEntries = std::function<void(const std::vector<Entry>&)>;
// Where a read stands after each page that moved on: the cursor the next page is fetched with and
// the canonical greatest seq so far. A read that fails later may be continued from there.
using OnProgress = std::function<void(const std::string& cursor, const std::string& maxSeq)>;

// Fetches pages until one is empty or leaves the cursor where it was; fails with SeqError on a
// malformed seq, HistoryTooLongError after maxPages pages that still move on, or fetchPage's error.
asio::awaitable<SyncResult> syncToEnd(std::string cursor, std::string maxSeq, std::int64_t maxPages,
                                      OnEntries onEntries, FetchPage fetchPage, OnProgress onProgress = {});
// The same read into the caller's `out`, with the callbacks the caller keeps alive until it ends:
// a reader that waits on the read keeps no second result or copies of the callbacks in a frame. The
// entries reach the caller only through onEntries (out.entries stays empty). After a failure `out`
// holds a part of the read, which means nothing.
asio::awaitable<void> syncInto(SyncResult& out, std::string cursor, std::string maxSeq, std::int64_t maxPages,
                               const OnEntries& onEntries, const FetchPage& fetchPage, const OnProgress& onProgress = {});

// Entries gathered over several reads of one session, each distinct entry once, in the order first
// read: a read that failed half-way may have delivered entries that the next one delivers again.
class HeldEntries {
public:
    // Appends the entries not held yet; linear in the entries given, whatever is held.
    void appendNew(std::vector<Entry> read);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    // Positions in entries_ by the entry's hash.
    std::unordered_multimap<std::size_t, std::size_t> byHash_;
};

} // namespace velmora
