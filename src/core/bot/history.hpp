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
#include "core/store/seq.hpp"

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

// One read of a session's history from a cursor to its end, for a caller that fetches the pages
// itself: each page is fetched with cursor() and handed to take(). The read ends at a page that is
// empty or leaves the cursor where it was.
class HistoryRead {
public:
    // Fails with SeqError on a malformed maxSeq, then with HistoryTooLongError when maxPages < 1.
    HistoryRead(std::string cursor, std::string_view maxSeq, std::int64_t maxPages);

    // The cursor the next page is fetched with; once the read has ended, the one its last page was
    // fetched with.
    const std::string& cursor() const { return cursor_; }
    // Canonical text of the greatest entry seq taken in (or of the given maxSeq).
    std::string maxSeq() const { return best_.description(); }
    std::int64_t pages() const { return pages_; }
    // Whether a page moved the read on: then cursor() and maxSeq() are where it may be continued from.
    bool movedOn() const { return movedOn_; }

    // Takes in the page fetched with cursor(): true when the read ends with it. A page that moves the
    // read on is reported to onProgress. Fails with SeqError on a malformed seq (taking in nothing of
    // that page), and with HistoryTooLongError at the maxPages-th page that still moves on (taken in
    // and reported: the read may be continued after it).
    bool take(const HistoryPage& page) { return takeIn(page, nullptr); }
    bool take(const HistoryPage& page, const OnProgress& onProgress) { return takeIn(page, &onProgress); }

private:
    bool takeIn(const HistoryPage& page, const OnProgress* onProgress);

    std::string cursor_;
    Seq best_;
    std::int64_t maxPages_;
    std::int64_t pages_ = 0;
    bool movedOn_ = false;
};

// Fetches pages until one is empty or leaves the cursor where it was; fails with SeqError on a
// malformed seq, HistoryTooLongError after maxPages pages that still move on, or fetchPage's error.
asio::awaitable<SyncResult> syncToEnd(std::string cursor, std::string maxSeq, std::int64_t maxPages,
                                      OnEntries onEntries, FetchPage fetchPage, OnProgress onProgress = {});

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
