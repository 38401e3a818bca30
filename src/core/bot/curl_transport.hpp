#pragma once

#include <memory>

#include "core/bot/http_transport.hpp"

namespace asio {
class io_context;
}

namespace velmora {

// The HTTP transport on libcurl's multi interface, driven by the loop's io_context (socket and timer
// callbacks): nothing blocks the loop and one instance carries any number of concurrent sends,
// sharing connections and reusing curl's handles (a few are kept idle between sends). Redirects are never followed, TLS peer and host verification stay on, only
// http and https are spoken, curl's "Expect: 100-continue" is suppressed and curl stays quiet. A body
// is read only up to the request's limit, and nothing thrown in a callback unwinds through curl: the
// transfer stops and its send fails with it.
// Sends must be awaited on the loop's own thread; the transport must go before its io_context.
class CurlTransport : public HTTPTransport {
public:
    explicit CurlTransport(asio::io_context& loop);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    asio::awaitable<HTTPResponse> send(HTTPRequest request) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace velmora
