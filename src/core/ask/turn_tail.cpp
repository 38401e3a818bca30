/*
 * Polls a bot's history until it is idle, while a stop signal and a timer compete to end the
 * polling early. Both act through one shared race object that cancels the poller coroutine, which
 * then names the outcome itself. The watcher waits for the poller to end, then disarms the timer
 * and the stop hook.
 */
#include "core/ask/turn_tail.hpp"

#include <memory>
#include <vector>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/ask/ask_worker.hpp"
#include "core/async/loop_post.hpp"
#include "core/async/pause.hpp"
#include "core/async/wait_time.hpp"
#include "core/store/log.hpp"

namespace velmora::TurnTail {

namespace {

// Shared by the stop handler (any thread), the timer and the waiting trace.
struct Race {
    explicit Race(const asio::any_io_executor& executor) : timer(executor) {}
    asio::cancellation_signal cancel;
    asio::steady_timer timer;
    Flag superseded;
    bool done = false;

    // Called on the executor, not straight from the stop handler's thread. Once done is set, a
    // late stop or timer emits nothing.
    void stopPoller()
    {
        if (!done)
            cancel.emit(asio::cancellation_type::terminal);
    }
};

asio::awaitable<Tail> poll(Position pos, std::int64_t everyMs, FetchPage fetch, std::shared_ptr<Race> race)
{
    Tail tail;
    try {
        for (;;) {
            co_await Pause::forMs(everyMs);
            std::vector<Entry> read;
            SyncResult synced = co_await syncToEnd(
                pos.cursor, pos.maxSeq, maxPages,
                [&read](const std::vector<Entry>& es) { read.insert(read.end(), es.begin(), es.end()); }, fetch);
            for (const auto& e : read) {
                if (e.role == "user")
                    ++tail.userEntries;
                else if (e.kind == "send-message")
                    ++tail.deliveries;
            }
            // The idle read counts too: busy, busy, idle gives polls = 3.
            ++tail.polls;
            if (turnCode(synced.turn) == 'I') {
                tail.outcome = "idle";
                co_return tail;
            }
            pos = Position { std::move(synced.cursor), std::move(synced.maxSeq) };
        }
    } catch (...) {
        tail.outcome = "error:" + Log::errorName(std::current_exception());
    }
    // A cancelled wait or read that throws is first recorded as an error; the cancellation state
    // then replaces that with the real reason.
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none)
        tail.outcome = race->superseded.isSet() ? "superseded" : "timeout";
    co_return tail;
}

} // namespace

asio::awaitable<Tail> watch(std::shared_ptr<CancelSignal> stop, std::int64_t maxMs, std::int64_t everyMs, Position from,
                            FetchPage fetch)
{
    const auto executor = co_await asio::this_coro::executor;
    auto race = std::make_shared<Race>(executor);
    SignalHook hook(*stop, stop->onCancel([race, executor] {
        // Set before the post, so the poller already sees it when the cancellation arrives and
        // reports superseded, not timeout.
        race->superseded.set();
        LoopPost::post(executor, [race] { race->stopPoller(); });
    }));
    race->timer.expires_after(WaitTime::clampMs(maxMs));
    race->timer.async_wait([race](const asio::error_code& ec) {
        // Cancelling the timer after the poller ends completes this wait with an error, which must
        // not count as a timeout.
        if (!ec)
            race->stopPoller();
    });
    Tail tail;
    try {
        tail = co_await asio::co_spawn(executor, poll(std::move(from), everyMs, std::move(fetch), race),
                                       asio::bind_cancellation_slot(race->cancel.slot(), asio::use_awaitable));
    } catch (...) {
        tail.outcome = "error:" + Log::errorName(std::current_exception());
    }
    race->done = true;
    race->timer.cancel();
    hook.remove();
    co_return tail;
}

} // namespace velmora::TurnTail
