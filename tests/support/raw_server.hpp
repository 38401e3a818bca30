#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace velmora::test {

// One accepted connection of a RawServer, seen from the server's side; plain or TLS.
class RawPeer {
public:
    RawPeer(int fd, SSL* ssl, int connection, std::function<void(const std::string&)> record)
        : fd_(fd), ssl_(ssl), connection_(connection), record_(std::move(record))
    {
    }

    // Which of the server's connections this is, counted as they are accepted: 1 for the first.
    int connection() const { return connection_; }

    // The next whole request's bytes as they arrived (head, and a body by Content-Length), or none
    // once the client closed or the connection broke.
    std::optional<std::string> readRequest();
    // False once the client is gone.
    bool write(std::string_view bytes);
    // Writes `bytes` `pieceBytes` at a time with `pause` between pieces. Over TLS the pieces are of
    // the encrypted bytes, in records of at most `recordBytes` each, so that records arrive cut or
    // several at once. False once the client is gone.
    bool writeInPieces(std::string_view bytes, std::size_t recordBytes, std::size_t pieceBytes,
                       std::chrono::milliseconds pause);
    // Sends TLS's closing alert (the connection stays open until the script returns).
    void closeTLS();
    // Ends the connection with a reset rather than an orderly close.
    void reset();
    // The TLS server name the client asked for, empty without one.
    std::string serverName() const;
    // Whether the TLS handshake resumed an earlier session.
    bool resumed() const;

private:
    int fd_;
    SSL* ssl_;
    int connection_;
    std::function<void(const std::string&)> record_;
    std::string pending_;
};

// A loopback TCP server on 127.0.0.1 for what a well-behaved server never does: each connection
// runs `script` on a thread of its own and is closed when it returns. With a TLS context, each
// connection's handshake comes first (a failed one ends the connection before the script).
// Counts connections and keeps every request read through a peer, by connection.
class RawServer {
public:
    using Script = std::function<void(RawPeer&)>;

    explicit RawServer(Script script, SSL_CTX* tls = nullptr);
    ~RawServer(); // breaks every connection, joins every thread
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" (https with TLS) followed by `target`; `host` replaces 127.0.0.1.
    std::string url(std::string_view target = "/", std::string_view host = "127.0.0.1") const;

    int connections() const;
    struct Seen {
        int connection; // 1 for the first accepted
        std::string bytes;
    };
    std::vector<Seen> requests() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// A whole answer "ok" that leaves the connection open.
inline constexpr std::string_view okAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Answers every request on its connection with okAnswer until the client goes.
void answerAll(RawPeer& peer);

// A key and certificate made in memory for TLS tests, and a certificate authority to sign them.
struct TestCertificates {
    // A CA, a certificate it signs for `names` (subject alternative names such as
    // "DNS:localhost,IP:127.0.0.1"), and whether the leaf is rather signed by itself.
    static TestCertificates make(const std::string& names, bool selfSigned);
    ~TestCertificates();
    TestCertificates(TestCertificates&&) noexcept;
    TestCertificates(const TestCertificates&) = delete;

    // A server context with the leaf and its key.
    SSL_CTX* serverContext() const { return server; }
    // The CA's certificate in PEM form.
    std::string caPEM;

private:
    TestCertificates() = default;
    SSL_CTX* server = nullptr;
};

} // namespace velmora::test
