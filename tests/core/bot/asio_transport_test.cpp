#include "core/bot/asio_transport.hpp"

#include <fstream>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "support/raw_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

using namespace velmora;
using test::RawPeer;
using test::RawServer;

// With a certificate the client trusts, https works by name (sent as the TLS server name) and by
// address (which is never sent as one), and the connection is kept like a plain one.
TEST(AsioTransport, AVerifiedServerIsAnsweredOverTLSOnOneKeptConnection)
{
    const auto certificates = test::TestCertificates::make("DNS:localhost,IP:127.0.0.1", false);
    test::TempDir dir;
    const auto caFile = dir / "ca.pem";
    std::ofstream(caFile) << certificates.caPEM;
    test::ScopedEnv env;
    env.set("SSL_CERT_FILE", caFile.string());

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
            certificates.serverContext());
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
