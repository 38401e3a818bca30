#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::test {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A request as it arrived: method, target (path and query), header fields in order, body.
struct ReceivedRequest {
    std::string method;
    std::string target;
    Headers headers;
    std::string body;

    // The target without its query.
    std::string path() const;
    // First value of a header, the name compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

// What a route answers. Content-Length is added unless given; `delay` passes before the answer;
// `closeWithoutAnswer` drops the connection instead of answering (after the delay) and
// `closeAfterAnswer` after the answer. With `chunks`
// the body is whatever it gives, piece by piece, until it gives none (for ever if it never does),
// sent chunked unless the headers give a Content-Length; `body` is then not sent.
struct ScriptedResponse {
    int status = 200;
    Headers headers;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool closeWithoutAnswer = false;
    bool closeAfterAnswer = false;
    std::function<std::optional<std::string>()> chunks = {};
};

// A real HTTP/1.1 server on 127.0.0.1, on a port the system picks, with a thread of its own (so a
// test can block or run its own loop meanwhile). Keep-alive connections; routes by method and path;
// an unknown route gets 404. Every request is recorded before its handler runs. It never sends
// "100 Continue", so a client that waits for one stalls visibly. A handler that throws fails the
// running test and its request is answered 500, closing the connection.
class LoopbackServer {
public:
    using Handler = std::function<ScriptedResponse(const ReceivedRequest&)>;

    LoopbackServer();
    // On a given port (0: one the system picks); throws asio::system_error when it cannot be bound.
    explicit LoopbackServer(std::uint16_t port);
    ~LoopbackServer(); // closes every connection and joins the thread
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string url(std::string_view target = "") const;

    // Handlers run on the server's thread; a later route for the same method and path replaces it.
    void route(std::string method, std::string path, Handler handler);
    void route(std::string method, std::string path, ScriptedResponse response);
    // Serves every path that starts with `prefix` and has no exact route; the longest prefix wins.
    void routePrefix(std::string method, std::string prefix, Handler handler);

    std::vector<ReceivedRequest> requests() const;
    std::size_t requestCount() const;
    // Waits until at least `count` requests have arrived; false when `timeout` passed first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace velmora::test
