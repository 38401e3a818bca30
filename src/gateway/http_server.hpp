#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "gateway/voice_responder.hpp"

namespace velmora {

// The gateway's HTTP/1.1 listener: one coroutine per connection on the executor that started it
// (the core loop), every request handed to one handler. Requests are read with llhttp under fixed
// limits; bodies are read only when the handler asks. A connection is closed when its request does
// not arrive whole within the request time-out, or when nothing is read for the idle time-out unless
// an answer is being produced for a request that arrived whole. Each request has a CancelSignal,
// cancelled when its caller goes away (end of input, reset, time-out, stop).
class HTTPServer {
public:
    // How long after an answer of "413" (or any close with input still arriving) the connection keeps
    // reading and dropping input, so that the caller sees the answer rather than a reset.
    static constexpr std::int64_t lingerMs = 2000;
    // How long a stop lets the requests already being answered finish.
    static constexpr std::int64_t stopGraceMs = 5000;

    // For a bind address such as "0.0.0.0", "127.0.0.1", "::1" or a host name.
    explicit HTTPServer(std::string host);
    // Must run on the core thread (or after its loop stopped); closes whatever is still open.
    ~HTTPServer();
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    const std::string& host() const;
    // The port the listener reported; kept after stop.
    std::optional<int> port() const;
    // Connections being served now.
    std::size_t connectionCount() const;

    // Listens on `port` (0: the system chooses) and serves on the awaiting coroutine's executor, which
    // must run a single thread. Returns the port in use once listening. Fails with GatewayError
    // "cannot listen on HOST:PORT (address already in use|bind failed)", naming the requested port.
    asio::awaitable<int> start(int port, VoiceHandler handler, std::int64_t idleTimeoutMs,
                               std::int64_t requestTimeoutMs);
    // Stops listening and closes the connections that wait for a request; a request being answered
    // gets up to `graceMs` to finish (its answer then closes the connection). Then closes what is
    // still open (cancelling its signals) and waits until each connection has ended. Does nothing
    // when the server is not running.
    asio::awaitable<void> stop(std::int64_t graceMs = stopGraceMs);

    // The short cause in a listen failure: "address already in use" or "bind failed".
    static std::string describe(const std::exception& error);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace velmora
