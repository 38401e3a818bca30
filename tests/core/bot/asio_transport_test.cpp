#include "core/bot/asio_transport.hpp"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "support/raw_server.hpp"
#include "support/trusted_certificates.hpp"

using namespace velmora;
using test::RawPeer;
using test::RawServer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::answerAll;
using test::okAnswer;

// With a certificate the client trusts, https works by name (sent as the TLS server name) and by
// address (which is never sent as one), and the connection is kept like a plain one.
TEST(AsioTransport, AVerifiedServerIsAnsweredOverTLSOnOneKeptConnection)
{
    const test::TrustedCertificates trusted("DNS:localhost,IP:127.0.0.1");

    struct Case {
        const char* host;
        const char* serverName;
    };
    for (const Case c : {Case{"localhost", "localhost"}, Case{"127.0.0.1", ""}}) {
        std::string serverName = "(none)";
        RawServer server(
            [&](RawPeer& peer) {
                serverName = peer.serverName();
                while (const auto request = peer.readRequest())
                    if (!peer.write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure"))
                        return;
            },
            trusted.certificates.serverContext());
        asio::io_context ctx;
        AsioTransport transport(ctx);
        for (int i = 0; i < 2; ++i) {
            const HTTPResponse response = runBlocking(
                ctx, transport.send({server.url("/v0/x", c.host), "POST", {{"authorization", "Bearer k"}}, "{}", 5000}));
            EXPECT_EQ(response.status, 200) << c.host;
            EXPECT_EQ(response.body, "secure") << c.host;
        }
        EXPECT_EQ(server.connections(), 1) << c.host;
        ASSERT_EQ(server.requests().size(), 2u) << c.host;
        EXPECT_EQ(server.requests()[0].bytes.substr(0, 11), "POST /v0/x ") << c.host;
        EXPECT_EQ(serverName, c.serverName) << c.host;
    }
}

// Kept connections go once idle for their time, with no request to notice it, and the timer that
// closes them never keeps a loop running that has nothing else to do.
TEST(AsioTransport, AConnectionKeptIdlePastItsTimeIsClosedWithoutAnyRequest)
{
    const test::TrustedCertificates trusted("DNS:localhost,IP:127.0.0.1");
    for (const bool tls : {false, true}) {
        std::atomic<int> closedAfterMs{-1};
        std::atomic<int> connections{0};
        RawServer server(
            [&](RawPeer& peer) {
                ++connections;
                const auto start = Clock::now();
                while (peer.readRequest())
                    if (!peer.write(okAnswer))
                        return;
                closedAfterMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
            },
            tls ? trusted.certificates.serverContext() : nullptr);
        asio::io_context ctx;
        AsioTransport transport(ctx, 200ms);
        const HTTPRequest request{server.url("/r", "localhost"), "GET", {}, std::nullopt, 5000};
        const auto start = Clock::now();
        EXPECT_EQ(runBlocking(ctx, transport.send(request)).body, "ok");
        EXPECT_LT(Clock::now() - start, 150ms) << "tls " << tls << ": the loop waited for the idle time";
        // Used again within its time, then left.
        asio::steady_timer later(ctx, 100ms);
        runBlocking(ctx, [&]() -> asio::awaitable<void> {
            co_await later.async_wait(asio::use_awaitable);
            EXPECT_EQ((co_await transport.send(request)).body, "ok");
        }());
        asio::steady_timer watch(ctx, 600ms);
        watch.async_wait([](const asio::error_code&) {});
        ctx.restart();
        ctx.run();
        EXPECT_EQ(connections, 1) << "tls " << tls;
        EXPECT_GE(closedAfterMs, 290) << "tls " << tls;
        EXPECT_LT(closedAfterMs, 600) << "tls " << tls;
    }
}

// With no idle time, nothing is kept: each request comes on a connection of its own.
TEST(AsioTransport, ATransportKeepingNothingIdleOpensAConnectionPerRequest)
{
    RawServer server(answerAll);
    asio::io_context ctx;
    AsioTransport transport(ctx, 0ms);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(runBlocking(ctx, transport.send({server.url("/r"), "GET", {}, std::nullopt, 5000})).body, "ok");
    EXPECT_EQ(server.connections(), 2);
}

// A new connection to an origin resumes the session its server gave on an earlier one, and is
// answered as well as a full handshake would be.
TEST(AsioTransport, ANewConnectionResumesTheOriginsLastSession)
{
    const test::TrustedCertificates trusted("DNS:localhost");
    std::mutex mutex;
    std::vector<bool> resumed;
    RawServer server(
        [&](RawPeer& peer) {
            {
                std::lock_guard lock(mutex);
                resumed.push_back(peer.resumed());
            }
            if (peer.readRequest())
                peer.write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 6\r\n\r\nsecure");
        },
        trusted.certificates.serverContext());
    asio::io_context ctx;
    AsioTransport transport(ctx);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(runBlocking(ctx, transport.send({server.url("/r", "localhost"), "GET", {}, std::nullopt, 5000})).body, "secure");
    std::lock_guard lock(mutex);
    EXPECT_EQ(resumed, (std::vector<bool>{false, true, true}));
}

// OpenSSL's reads end where the socket's bytes do, which need not be where a record does: an answer
// is read whole however its records arrive, and the connection is kept after it.
TEST(AsioTransport, ATLSAnswerIsReadWholeHoweverItArrives)
{
    const test::TrustedCertificates trusted("DNS:localhost,IP:127.0.0.1");
    constexpr std::size_t whole = std::numeric_limits<std::size_t>::max();
    constexpr std::size_t fullRecord = 16 * 1024;
    struct Case {
        const char* name;
        std::size_t bodyBytes;
        std::size_t recordBytes;
        std::size_t pieceBytes; // of the encrypted bytes
        std::chrono::milliseconds pause;
    };
    const Case cases[] = {
        {"records cut in small pieces", 300, fullRecord, 7, 2ms},
        {"small records at once", 300, 10, whole, 0ms},
        {"many records at once", 1024 * 1024, fullRecord, whole, 0ms},
        {"many records cut across pieces", 200 * 1024, fullRecord, 5000, 1ms},
    };
    for (const auto& c : cases) {
        std::string body(c.bodyBytes, 'b');
        for (std::size_t i = 0; i < body.size(); i += 997)
            body[i] = static_cast<char>('a' + i % 26);
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        RawServer server(
            [&](RawPeer& peer) {
                while (peer.readRequest())
                    if (!peer.writeInPieces(answer, c.recordBytes, c.pieceBytes, c.pause))
                        return;
            },
            trusted.certificates.serverContext());
        asio::io_context ctx;
        AsioTransport transport(ctx);
        for (int i = 0; i < 2; ++i) {
            const HTTPResponse response = runBlocking(ctx, transport.send({server.url("/r", "localhost"), "GET", {}, std::nullopt, 10000}));
            EXPECT_TRUE(response.body == body) << c.name;
        }
        EXPECT_EQ(server.connections(), 1) << c.name;
    }
}

// As over plain connections: a request that finds its kept TLS connection closed by the server
// before any answer came is sent again on a new connection.
TEST(AsioTransport, ATLSServerClosingAKeptConnectionFailsNoRequest)
{
    const test::TrustedCertificates trusted("DNS:localhost,IP:127.0.0.1");
    struct Case {
        const char* name;
        std::function<void(RawPeer&)> second; // what the first connection does after its first answer
    };
    const Case cases[] = {
        {"closed while idle with the closing alert", [](RawPeer& peer) { peer.closeTLS(); }},
        {"closed while idle without the alert", nullptr},
        {"closed as the next request arrives", [](RawPeer& peer) { peer.readRequest(); }},
        {"reset as the next request arrives",
         [](RawPeer& peer) {
             peer.readRequest();
             peer.reset();
         }},
    };
    for (const auto& c : cases) {
        RawServer server(
            [&](RawPeer& peer) {
                if (peer.connection() > 1)
                    return answerAll(peer);
                if (peer.readRequest() && peer.write(okAnswer) && c.second)
                    c.second(peer);
            },
            trusted.certificates.serverContext());
        asio::io_context ctx;
        AsioTransport transport(ctx);
        const HTTPRequest request{server.url("/r", "localhost"), "GET", {}, std::nullopt, 5000};
        EXPECT_EQ(runBlocking(ctx, transport.send(request)).body, "ok") << c.name;
        std::this_thread::sleep_for(50ms); // what the server does while idle arrives first
        EXPECT_EQ(runBlocking(ctx, transport.send(request)).body, "ok") << c.name;
        EXPECT_EQ(server.connections(), 2) << c.name;
    }
}

// A session is resumed only with the server it was made with: resuming skips the certificate's
// checks, so a session of one host offered to another would let a certificate that is not the
// other's pass.
TEST(AsioTransport, ASessionOfOneHostIsNeverResumedWithAnother)
{
    const test::TrustedCertificates trusted("DNS:localhost"); // not for 127.0.0.1
    RawServer server(
        [](RawPeer& peer) {
            if (peer.readRequest())
                peer.write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok");
        },
        trusted.certificates.serverContext());
    asio::io_context ctx;
    AsioTransport transport(ctx);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(runBlocking(ctx, transport.send({server.url("/r", "localhost"), "GET", {}, std::nullopt, 5000})).body, "ok");
    std::exception_ptr error;
    try {
        runBlocking(ctx, transport.send({server.url("/r", "127.0.0.1"), "GET", {}, std::nullopt, 5000}));
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error) << "the certificate passed for an address it does not name";
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::network) << e.what();
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

// A request body larger than the socket takes goes out record by record as the server reads, the
// head's record and every one after it offered again whole where the socket took only part of it.
TEST(AsioTransport, ATLSRequestLargerThanTheSocketTakesArrivesWhole)
{
    const test::TrustedCertificates trusted("DNS:localhost,IP:127.0.0.1");
    std::string body(8 * 1024 * 1024, 'b');
    for (std::size_t i = 0; i < body.size(); i += 4093)
        body[i] = static_cast<char>('a' + i % 26);
    RawServer server(
        [](RawPeer& peer) {
            std::this_thread::sleep_for(200ms); // the socket fills up meanwhile
            answerAll(peer);
        },
        trusted.certificates.serverContext());
    asio::io_context ctx;
    AsioTransport transport(ctx);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(runBlocking(ctx, transport.send({server.url("/r", "localhost"), "POST", {}, body, 20000})).body, "ok");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& request : seen)
        EXPECT_TRUE(request.bytes.size() > body.size() && request.bytes.compare(request.bytes.size() - body.size(), body.size(), body) == 0);
    EXPECT_EQ(server.connections(), 1);
}
