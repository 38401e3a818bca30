#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/bot/bdk_client.hpp"
#include "core/async/cancel_signal.hpp"
#include "core/store/lang.hpp"

// The values a question is asked and answered with, shared by the ask service and its worker.
namespace velmora {

// One spoken question for one configured bot.
struct AskRequest {
    std::string botKey;
    // The session the caller believes the bot uses; when given it must be the bot's.
    std::optional<std::string> sessionId;
    std::string text;
    ReplyLang lang = ReplyLang::en;
    bool test = false;
    // Turn of a conversation, 1 for the first; none for a single question.
    std::optional<int> turn;
    // How long a busy bot may be waited for before sending (0: not at all).
    std::int64_t waitIdleMs = 0;
    // Cancelled when the caller hangs up.
    std::shared_ptr<CancelSignal> signal;
    // Further secrets never to be spoken.
    std::vector<std::string> redact;
    // Whether the caller may still ask this bot; false ends the question "revoked".
    std::function<asio::awaitable<bool>()> stillGranted;

    // Compares what the question is, not how it is delivered (signal, redact, stillGranted).
    bool operator==(const AskRequest& other) const;
};

// Exactly one per question.
struct AskResult {
    std::string text;    // the cleaned answer, or the outcome's spoken message
    std::string outcome; // "answered", "busy", "in-flight", "no-reply:deadline", ...
    std::optional<std::string> reason;
    std::map<std::string, std::int64_t> timings; // "total_ms" always
    std::optional<std::string> requestId;
    std::optional<std::int64_t> delivery;
    std::optional<std::int64_t> interim;
    bool ended = false;

    bool operator==(const AskResult&) const = default;
};

// What one question needs of the bot service.
struct BdkSession {
    std::shared_ptr<BdkClient> client;
    std::int64_t generation = 0;
    std::string key; // always stripped from replies
};

// Told whether the key of a session generation was accepted or refused.
using OnCredential = std::function<asio::awaitable<void>(std::int64_t generation, bool accepted)>;

} // namespace velmora
