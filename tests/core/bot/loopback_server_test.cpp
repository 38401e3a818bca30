/*
 * Checks how a loopback HTTP server treats a route handler that throws: the client gets a 500 with
 * the exception's text in the body and a closing connection, while the test itself records a
 * failure.
 */
#include "support/loopback_server.hpp"

#include <stdexcept>

#include <asio/io_context.hpp>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"

using namespace velmora;
using test::LoopbackServer;
using test::ScriptedResponse;

TEST(LoopbackServer, HandlerThatThrowsAnswers500ClosesAndFailsTheTest)
{
    LoopbackServer server;
    server.route("GET", "/script", [](const test::ReceivedRequest&) -> ScriptedResponse {
        throw std::runtime_error("the script broke");
    });
    asio::io_context ctx;
    CurlTransport transport(ctx);
    HTTPResponse response;
    auto call = [&] { response = runBlocking(ctx, transport.send({server.url("/script"), "GET", {}, std::nullopt, 5000})); };
    // The failure is caught whichever thread raises it; the plain variant sees only those of the
    // calling thread.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(call(), "GET /script threw: the script broke");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "handler failed: the script broke");
    EXPECT_EQ(findHeader(response.headers, "connection"), "close");
}
