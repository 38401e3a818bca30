#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "core/async/cancel_signal.hpp"

namespace velmora {

// One HTTP request as the voice API sees it; built by the HTTP server per request.
struct VoiceRequest {
    using BodyReader = std::function<asio::awaitable<std::optional<std::string>>(std::int64_t maxBytes)>;

    std::string method;       // as received, for example "POST"
    std::string target = "/"; // path and query as received
    std::string token;        // first X-Velmora-Token value, empty when there is none
    // Reads the whole body once; none when it has more than maxBytes bytes (the rest stays unread).
    // Fails when the connection breaks meanwhile.
    BodyReader readBody;
    // Cancelled when the caller goes away (disconnect, half-close, connection error).
    std::shared_ptr<CancelSignal> signal;
    bool here = false; // the caller is on this machine
};

// The voice API's answer. The server sorts `headers` by name and adds Content-Length.
struct VoiceResponse {
    int status = 200;
    std::map<std::string, std::string> headers;
    std::string body;
    bool close = false;   // close the connection after this answer
    bool dropped = false; // the caller is gone: send nothing and close the connection

    // UTF-8 text with "content-type" "application/json; charset=utf-8" and "cache-control" "no-store".
    static VoiceResponse json(int status, std::string text);
    // The same with "text/plain; charset=utf-8".
    static VoiceResponse text(int status, std::string text);
    // 499 without headers or body, marked dropped.
    static VoiceResponse gone();

    bool operator==(const VoiceResponse&) const = default;
};

} // namespace velmora
