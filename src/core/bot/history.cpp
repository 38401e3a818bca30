#include "core/bot/history.hpp"

#include "core/store/seq.hpp"

namespace velmora {

HistoryTooLongError::HistoryTooLongError(std::int64_t maxPages)
    : Error("session history exceeds " + std::to_string(maxPages) + " pages; raise the page cap")
    , maxPages_(maxPages)
{
}

asio::awaitable<SyncResult> syncToEnd(std::string cursor, std::string maxSeq, std::int64_t maxPages,
                                      OnEntries onEntries, FetchPage fetchPage)
{
    Seq best = Seq::parse(maxSeq);
    if (maxPages < 1)
        throw HistoryTooLongError(maxPages);

    SyncResult result;
    result.cursor = std::move(cursor);
    for (;;) {
        Page page = co_await fetchPage(result.cursor);
        result.turn = std::move(page.turn);
        if (onEntries)
            onEntries(page.entries);
        for (auto& entry : page.entries) {
            Seq seq = Seq::parse(entry.seq);
            if (seq > best)
                best = std::move(seq);
            result.entries.push_back(std::move(entry));
        }
        ++result.pages;
        if (page.entries.empty() || page.latestUpdatedSeq == result.cursor)
            break;
        if (result.pages == maxPages)
            throw HistoryTooLongError(maxPages);
        result.cursor = std::move(page.latestUpdatedSeq);
    }
    result.maxSeq = best.description();
    co_return result;
}

} // namespace velmora
