#include "core/bot/history.hpp"

#include <algorithm>

#include "core/hash_mix.hpp"
#include "core/store/seq.hpp"

namespace velmora {

HistoryTooLongError::HistoryTooLongError(std::int64_t maxPages)
    : Error("session history exceeds " + std::to_string(maxPages) + " pages; raise the page cap")
    , maxPages_(maxPages)
{
}

asio::awaitable<SyncResult> syncToEnd(std::string cursor, std::string maxSeq, std::int64_t maxPages,
                                      OnEntries onEntries, FetchPage fetchPage, OnProgress onProgress)
{
    SyncResult result;
    std::vector<Entry> entries;
    const OnEntries collect = [&](const std::vector<Entry>& page) {
        if (onEntries)
            onEntries(page);
        entries.insert(entries.end(), page.begin(), page.end());
    };
    co_await syncInto(result, std::move(cursor), std::move(maxSeq), maxPages, collect, fetchPage, onProgress);
    result.entries = std::move(entries);
    co_return result;
}

asio::awaitable<void> syncInto(SyncResult& result, std::string cursor, std::string maxSeq, std::int64_t maxPages,
                               const OnEntries& onEntries, const FetchPage& fetchPage, const OnProgress& onProgress)
{
    Seq best = Seq::parse(maxSeq);
    if (maxPages < 1)
        throw HistoryTooLongError(maxPages);

    result = SyncResult {};
    result.cursor = std::move(cursor);
    for (;;) {
        HistoryPage page = co_await fetchPage(result.cursor);
        result.turn = std::move(page.turn);
        if (onEntries)
            onEntries(page.entries);
        for (const auto& entry : page.entries) {
            Seq seq = Seq::parse(entry.seq);
            if (seq > best)
                best = std::move(seq);
        }
        ++result.pages;
        if (page.entries.empty() || page.latestUpdatedSeq == result.cursor)
            break;
        if (onProgress)
            onProgress(page.latestUpdatedSeq, best.description());
        if (result.pages == maxPages)
            throw HistoryTooLongError(maxPages);
        result.cursor = std::move(page.latestUpdatedSeq);
    }
    result.maxSeq = best.description();
}

namespace {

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
        if (std::any_of(from, to, [&](const auto& held) { return entries_[held.second] == entry; }))
            continue;
        byHash_.emplace(hash, entries_.size());
        entries_.push_back(std::move(entry));
    }
}

} // namespace velmora
