#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "core/bot/bdk_error.hpp"
#include "core/bot/entries.hpp"

namespace velmora {

// A named session of the user's bot service account. Each field falls back on its own when the
// service sends it missing, null or of another type.
struct NamedSession {
    std::string id;
    std::optional<std::string> name;
    std::optional<double> createdAtMs;
    std::optional<std::string> latestUpdatedSeq;

    bool operator==(const NamedSession&) const = default;
};

struct SendResult {
    // The service's word for how it took the message; absent counts as accepted.
    std::optional<std::string> delivery;

    bool operator==(const SendResult&) const = default;
};

inline constexpr std::array<std::string_view, 2> acceptedDeliveries { "accepted_temporal", "duplicate" };

// Throw DecodeError when the body is not an object (or "delivery" is not a string).
void from_json(const nlohmann::json& j, NamedSession& out);
void from_json(const nlohmann::json& j, SendResult& out);

// The three calls of the bot service. Every failure is a BdkError, except the caller's own
// cancellation, which surfaces as operation_aborted. Calls may run concurrently.
class BdkClient {
public:
    virtual ~BdkClient() = default;

    // The user's session of that name; the service creates it when none exists.
    virtual asio::awaitable<NamedSession> getOrCreateSession(std::string name) = 0;
    // The history entries updated after the given sequence number.
    virtual asio::awaitable<HistoryPage> getEntries(std::string sessionId, std::string afterUpdatedSeq) = 0;
    virtual asio::awaitable<SendResult> sendMessage(std::string sessionId, std::string messageId,
                                                    std::string text) = 0;
    // The same read as getEntries, its page handed over on the heap (never null): a caller that
    // waits on it keeps a pointer in its frame rather than room for a page. The default awaits
    // getEntries.
    virtual asio::awaitable<std::unique_ptr<HistoryPage>> getEntriesOnHeap(std::string sessionId,
                                                                            std::string afterUpdatedSeq);
    // Whether every call returns at once when the awaiting task is cancelled, so that a caller who
    // must stop waiting then needs no guard of its own around the call.
    virtual bool returnsWhenCancelled() const { return false; }
};

} // namespace velmora
