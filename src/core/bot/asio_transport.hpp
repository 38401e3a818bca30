#pragma once

#include <chrono>
#include <memory>

#include "core/bot/http_transport.hpp"

namespace asio {
class io_context;
}

namespace velmora {

// A small HTTP/1.1 client on the loop's own sockets, for the bot service's many small calls: TLS
// through OpenSSL on the socket itself (peer and host name verified against the system's certificate
// store, SNI sent; a kept connection holds no record buffers), responses read by llhttp, keep-alive
// connections kept per origin (a bounded number, each closed by a timer once idle for `keepIdleFor`;
// the timer never keeps the loop running) and one receive buffer shared by all connections. A
// connection is used again only after a whole answer that allows it, never after an error, a
// time-out or a cancel; a request that finds its kept connection closed by the server before any
// answer is sent once more on a new one.
// Host names are looked up on the worker pool, one lookup per origin at a time, each kept a minute.
// Redirects are never followed, a body is read only up to the request's limit and nothing thrown
// inside escapes onto the loop. Same contract as CurlTransport; sends must be awaited on the
// loop's own thread, and the transport must go before its io_context.
class AsioTransport : public HTTPTransport {
public:
    // Idle connections are kept short of the minute after which servers commonly close them.
    static constexpr std::chrono::milliseconds defaultKeepIdleFor{55000};

    explicit AsioTransport(asio::io_context& loop, std::chrono::milliseconds keepIdleFor = defaultKeepIdleFor);
    ~AsioTransport() override;
    AsioTransport(const AsioTransport&) = delete;
    AsioTransport& operator=(const AsioTransport&) = delete;

    asio::awaitable<HTTPResponse> send(HTTPRequest request) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace velmora
