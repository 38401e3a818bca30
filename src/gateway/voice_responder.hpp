#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>

#include "core/bot/http_transport.hpp"
#include "gateway/body_box.hpp"
#include "gateway/request_parser.hpp"
#include "gateway/voice_types.hpp"

namespace velmora {

// What answers the gateway's requests (the voice API).
using VoiceHandler = std::function<asio::awaitable<VoiceResponse>(VoiceRequest)>;

// Turns each HTTP request into a VoiceRequest for the handler, and the handler's VoiceResponse into
// the fields of the HTTP answer.
class VoiceResponder {
public:
    explicit VoiceResponder(VoiceHandler handler);

    // The request the handler sees: method and target as received ("/" when there is none), the
    // first token field, a body read through `body`, the request's signal and whether the caller is
    // on this machine.
    static VoiceRequest request(const RequestParser::Head& head, std::unique_ptr<BodySource> body,
                                std::shared_ptr<CancelSignal> signal, bool here);

    // The handler's answer. Never fails: a handler that fails anyway gets a bare 500.
    asio::awaitable<VoiceResponse> respond(VoiceRequest request) const;

    // The header fields of the HTTP answer, in order: the response's own fields sorted by name
    // (plain byte order, so upper case first), those whose name is not an HTTP token left out, a
    // repeated name (in any letter case) replacing the earlier field in its place, values with white
    // space and control characters trimmed at both ends and inner control characters made spaces;
    // then "Connection" (`connection`, or "close" when the response asks for it) and, unless the
    // response gives its own, "Content-Length".
    static HTTPHeaders fields(const VoiceResponse& response, std::string_view connection = {});

    // Whether a caller at `remote` is on this machine: loopback, or the same address as the local end
    // of its connection (IPv6 zones and the IPv4-mapped prefix ignored, letter case too).
    static bool isThisMac(const std::optional<std::string>& remote, const std::optional<std::string>& local);

private:
    VoiceHandler handler_;
};

} // namespace velmora
