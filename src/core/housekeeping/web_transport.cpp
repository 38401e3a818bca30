/*
 * Passes requests on to a CurlTransport after fixing their headers and time limit or, in the
 * offline variant, fails each one without using the network.
 */
#include "core/housekeeping/web_transport.hpp"

#include <algorithm>

#include "core/bot/curl_transport.hpp"
#include "core/text/text.hpp"

namespace velmora {

EphemeralTransport::EphemeralTransport(asio::io_context& loop, std::int64_t limitMs)
    : curl_(std::make_shared<CurlTransport>(loop)), limitMs_(limitMs)
{
}

asio::awaitable<HTTPResponse> EphemeralTransport::send(HTTPRequest request)
{
    // Removing before adding leaves exactly one User-Agent, whatever the caller set and in
    // whatever letter case.
    std::erase_if(request.headers, [](const auto& header) {
        return Text::equalsAsciiIgnoringCase(header.first, "user-agent") ||
               Text::equalsAsciiIgnoringCase(header.first, "cookie");
    });
    request.headers.emplace_back("User-Agent", std::string(userAgent));
    // A request can shorten the limit but not extend it: at the default 10000, one asking for
    // 60000 gets 10000.
    request.timeoutMs = std::min(request.timeoutMs, limitMs_);
    co_return co_await curl_->send(std::move(request));
}

asio::awaitable<HTTPResponse> OfflineTransport::send(HTTPRequest request)
{
    throw TransportError(TransportError::Kind::network, "HTTP " + request.method + " failed: offline");
    // Never reached, but it makes this function a coroutine, so the error is thrown when the
    // result is awaited and not at the call.
    co_return HTTPResponse{};
}

} // namespace velmora
