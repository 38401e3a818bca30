#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/bot/http_transport.hpp"

namespace asio {
class io_context;
}

namespace velmora {

// The transport to the maker's web service: the program's libcurl transport with its own
// connections, which keeps no cookies and no cache and never follows a redirect (a 3xx fails
// as TransportError redirect). Every request carries "User-Agent: Velmora" and no Cookie
// header, and no exchange lasts longer than `limitMs` (10 s), whatever the request asks.
// Sends are awaited on the loop's thread; the transport must go before its io_context.
class EphemeralTransport : public HTTPTransport {
public:
    static constexpr std::int64_t defaultLimitMs = 10000;
    static constexpr std::string_view userAgent = "Velmora";

    explicit EphemeralTransport(asio::io_context& loop, std::int64_t limitMs = defaultLimitMs);

    asio::awaitable<HTTPResponse> send(HTTPRequest request) override;

private:
    std::shared_ptr<HTTPTransport> curl_;
    std::int64_t limitMs_;
};

// Sends nothing: every request fails at once (developer runs and data folders other than the
// default one, so that no ping, release check or subscription leaves the machine).
class OfflineTransport : public HTTPTransport {
public:
    asio::awaitable<HTTPResponse> send(HTTPRequest request) override;
};

} // namespace velmora
