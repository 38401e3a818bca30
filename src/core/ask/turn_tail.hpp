#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>

#include "core/ask/ask_run.hpp"
#include "core/async/cancel_signal.hpp"
#include "core/bot/history.hpp"

// After an answer: follows the bot's session until the bot is idle, to learn how long it really
// went on, for the "turn-tail" log event.
namespace velmora::TurnTail {

inline constexpr std::int64_t maxPages = 5;

struct Tail {
    std::string outcome; // "idle", "timeout", "superseded" or "error:" + error name
    std::int64_t polls = 0;
    std::int64_t userEntries = 0;
    std::int64_t deliveries = 0;
    bool operator==(const Tail&) const = default;
};

// Reads every `everyMs` from `from` until a read finds the bot idle. Ends "superseded" when `stop`
// fires, "timeout" after `maxMs`, "error:<name>" when a read fails. Never fails.
asio::awaitable<Tail> watch(std::shared_ptr<CancelSignal> stop, std::int64_t maxMs, std::int64_t everyMs, Position from,
                            FetchPage fetch);

} // namespace velmora::TurnTail
