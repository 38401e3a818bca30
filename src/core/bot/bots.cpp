/*
 * Turns a bot's name into a checked session id, and boils a session's history down to its end
 * position, its counts and the last thing the bot said. The two coroutines share no state, so the
 * caller carries the session id from one to the other.
 */
#include "core/bot/bots.hpp"

#include <algorithm>
#include <cmath>

#include <asio/error.hpp>
#include <asio/system_error.hpp>
#include <asio/this_coro.hpp>

#include "core/async/deadline.hpp"
#include "core/bot/history.hpp"
#include "core/store/bot.hpp"
#include "core/store/file_util.hpp"
#include "core/store/seq.hpp"
#include "core/text/text.hpp"

namespace velmora::Bots {

namespace {

// Owns everything it uses: when the time limit wins, it runs on until its next page request.
asio::awaitable<SyncResult> readAll(std::shared_ptr<BdkClient> client, std::string sessionId, std::int64_t maxPages)
{
    co_return co_await syncToEnd(
        "-1", "-1", maxPages, nullptr, [client, sessionId](std::string cursor) -> asio::awaitable<HistoryPage> {
            // A cancel that lands between two requests has no pending operation to abort, so it is
            // looked for before each page.
            const auto state = co_await asio::this_coro::cancellation_state;
            if (state.cancelled() != asio::cancellation_type::none)
                throw asio::system_error(asio::error::operation_aborted);
            co_return co_await client->getEntries(sessionId, std::move(cursor));
        });
}

} // namespace

Clock systemClock()
{
    return [] { return FileUtil::nowMs(); };
}

asio::awaitable<Resolved> resolveByName(std::shared_ptr<BdkClient> client, std::string name, Clock now)
{
    NamedSession session = co_await client->getOrCreateSession(std::move(name));
    // It becomes the configured bot's session id.
    if (!Bot::isValidSessionId(session.id))
        throw BotSetupError("Vare Zid returned an unexpected bot id");
    // With no creation time the answer is false. An age of 59999 ms still counts as just created,
    // 60000 ms does not.
    const bool justCreated = session.latestUpdatedSeq == "-1" && session.createdAtMs.has_value()
        && now() - *session.createdAtMs < justCreatedMs;
    co_return Resolved { std::move(session.id), justCreated };
}

asio::awaitable<ColdSync> coldSync(std::shared_ptr<BdkClient> client, std::string sessionId, std::int64_t maxPages,
                                   std::int64_t timeoutMs)
{
    SyncResult read;
    try {
        read = co_await Deadline::run(timeoutMs, readAll(std::move(client), std::move(sessionId), maxPages));
    } catch (const Deadline::Expired&) {
        // Rounded to whole seconds, halves upwards: a limit of 1500 ms is reported as 2 s.
        const auto seconds = std::llround(static_cast<double>(timeoutMs) / 1000.0);
        throw BotSetupError("reading the session history took longer than " + std::to_string(seconds)
                            + " s; try again later");
    }

    // The pointers lead into read.entries, which must stay unchanged until the chosen text is
    // copied out below.
    std::vector<std::pair<Seq, const std::string*>> said;
    for (const auto& e : read.entries)
        if (e.kind == "send-message" && e.text && !Text::trimJs(*e.text).empty())
            said.emplace_back(Seq::parse(e.seq), &*e.text);
    // The sort is stable, so among equal seqs the entry read last wins: with 5, 7, 7 the second 7
    // gives the text.
    std::stable_sort(said.begin(), said.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    ColdSync out;
    out.cursor = read.cursor;
    out.maxSeq = read.maxSeq;
    out.pages = read.pages;
    out.entryCount = static_cast<std::int64_t>(read.entries.size());
    out.turn = read.turn;
    if (!said.empty())
        out.latestBotText = *said.back().second;
    co_return out;
}

} // namespace velmora::Bots
