/*
 * Reads a history page by page and gathers entries without duplicates. syncToEnd drives the loop:
 * it fetches with the read's cursor, shows the entries to the callback, lets HistoryRead decide
 * whether to go on, then collects them. HeldEntries stands apart, for callers that join several
 * reads.
 */
#include "core/bot/history.hpp"

#include <algorithm>
#include <iterator>

#include "core/hash_mix.hpp"
#include "core/store/seq.hpp"

namespace velmora {

HistoryTooLongError::HistoryTooLongError(std::int64_t maxPages)
    : Error("session history exceeds " + std::to_string(maxPages) + " pages; raise the page cap")
    , maxPages_(maxPages)
{
}

HistoryRead::HistoryRead(std::string cursor, std::string_view maxSeq, std::int64_t maxPages)
    : cursor_(std::move(cursor))
    , best_(Seq::parse(maxSeq))
    , maxPages_(maxPages)
{
    if (maxPages < 1)
        throw HistoryTooLongError(maxPages);
}

bool HistoryRead::takeIn(const HistoryPage& page, const OnProgress* onProgress)
{
    // Every seq is read before any is taken in, so that a malformed one leaves the read where it was.
    std::optional<Seq> greatest;
    for (const auto& entry : page.entries) {
        Seq seq = Seq::parse(entry.seq);
        // Compares with the best of earlier pages until this page beats it: with 7 held, seqs 5,
        // 9, 8 leave 9.
        if (seq > (greatest ? *greatest : best_))
            greatest = std::move(seq);
    }
    if (greatest)
        best_ = std::move(*greatest);
    ++pages_;
    // The ending page is already counted, and its entries have already raised best_.
    if (page.entries.empty() || page.latestUpdatedSeq == cursor_)
        return true;
    cursor_ = page.latestUpdatedSeq;
    movedOn_ = true;
    if (onProgress && *onProgress)
        (*onProgress)(cursor_, best_.description());
    // Checked after the ending test, so with a cap of 2 a read whose second page ends it succeeds.
    if (pages_ == maxPages_)
        throw HistoryTooLongError(maxPages_);
    return false;
}

asio::awaitable<SyncResult> syncToEnd(std::string cursor, std::string maxSeq, std::int64_t maxPages,
                                      OnEntries onEntries, FetchPage fetchPage, OnProgress onProgress)
{
    HistoryRead read(std::move(cursor), maxSeq, maxPages);
    SyncResult result;
    for (;;) {
        HistoryPage page = co_await fetchPage(read.cursor());
        // Each page overwrites the turn, even with an empty one, so the last page's stands.
        result.turn = std::move(page.turn);
        // Runs before take(), so the callback has a page's entries even when take() throws and the
        // result is lost.
        if (onEntries)
            onEntries(page.entries);
        // Taken in first: the read needs the page's entries, which then move into the result.
        const bool ended = read.take(page, onProgress);
        result.entries.insert(result.entries.end(), std::make_move_iterator(page.entries.begin()),
                              std::make_move_iterator(page.entries.end()));
        if (ended)
            break;
    }
    result.cursor = read.cursor();
    result.maxSeq = read.maxSeq();
    result.pages = read.pages();
    co_return result;
}

namespace {

// Mixes in every field that Entry's equality compares.
std::size_t hashOf(const Entry& e)
{
    std::size_t seed = 0;
    hashMix(seed, e.seq);
    hashMix(seed, e.updatedSeq);
    hashMix(seed, e.kind);
    hashMix(seed, e.role);
    hashMix(seed, e.text);
    hashMix(seed, e.createdAtMs);
    return seed;
}

} // namespace

void HeldEntries::appendNew(std::vector<Entry> read)
{
    for (auto& entry : read) {
        const std::size_t hash = hashOf(entry);
        const auto [from, to] = byHash_.equal_range(hash);
        // Equal hashes may be a collision, so whole entries are compared; the same seq with
        // another updatedSeq is kept as a separate entry.
        if (std::any_of(from, to, [&](const auto& held) { return entries_[held.second] == entry; }))
            continue;
        // The size before the push is the new entry's position.
        byHash_.emplace(hash, entries_.size());
        entries_.push_back(std::move(entry));
    }
}

} // namespace velmora
