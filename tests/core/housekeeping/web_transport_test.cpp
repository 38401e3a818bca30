/*
 * Runs the web transports, and the usage client on top of them, against a scripted HTTP server on
 * the loopback interface. Each test sets up its routes first, then blocks on the io_context until
 * a send has finished, and then checks both the result and what the server recorded. The recorded
 * requests show what a return value cannot, such as a header that was dropped or a redirect that
 * was not followed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <asio/io_context.hpp>

#include "core/async/core_loop.hpp"
#include "core/housekeeping/usage_client.hpp"
#include "core/housekeeping/web_transport.hpp"
#include "core/text/text.hpp"
#include "core/store/file_util.hpp"
#include "support/elapsed.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ScriptedResponse;

// Turns an expected TransportError into its kind, so that a test can compare it in one line.
// Exceptions of other types pass through and fail the test.
TransportError::Kind kindOf(const std::function<void()>& send)
{
    try {
        send();
    } catch (const TransportError& e) {
        return e.kind();
    }
    // The failure is recorded without leaving the function, so a value must still be returned. No
    // test here expects refused, so the caller's comparison fails as well.
    ADD_FAILURE() << "the send succeeded";
    return TransportError::Kind::refused;
}

// Holds the server and the io_context for one test. The tests declare their transport after the
// fixture, so it is destroyed before the context it refers to.
struct TransportFixture {
    LoopbackServer server;
    asio::io_context ctx;

    HTTPResponse send(EphemeralTransport& transport, std::string path, HTTPHeaders headers = {})
    {
        HTTPRequest request;
        request.url = server.url(path);
        // Far longer than the transport's own limit, so that limit is the one that ends a slow
        // exchange.
        request.timeoutMs = 60000;
        request.headers = std::move(headers);
        return runBlocking(ctx, transport.send(std::move(request)));
    }
};

TEST(EphemeralTransport, HeadersCookiesAndStatuses)
{
    // The first answer sets a cookie, and the second request brings its own Cookie and user-agent
    // headers. That covers both ways in which a cookie could reach the server.
    TransportFixture f;
    f.server.route("GET", "/a", ScriptedResponse{200, {{"Set-Cookie", "id=42; Path=/"}}, "one"});
    f.server.route("GET", "/b", ScriptedResponse{500, {}, "down"});
    EphemeralTransport transport(f.ctx);
    EXPECT_EQ(EphemeralTransport::defaultLimitMs, 10000);

    EXPECT_EQ(f.send(transport, "/a").body, "one");
    // A failing status is an answer like any other; judging it is the caller's business.
    const auto failed = f.send(transport, "/b", {{"user-agent", "curl"}, {"Cookie", "id=1"}});
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "down");

    const auto requests = f.server.requests();
    // Stops the test here if a request is missing, since requests[1] is read below.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("User-Agent"), "Velmora");
        EXPECT_EQ(r.header("Cookie"), std::nullopt); // neither remembered nor passed on
    }
    // A lookup by name gives one value and could hide a second header. Counting the raw list shows
    // that the caller's "user-agent: curl" was replaced and not sent beside the fixed one.
    int agents = 0;
    for (const auto& [name, value] : requests[1].headers)
        agents += Text::equalsAsciiIgnoringCase(name, "user-agent") ? 1 : 0;
    EXPECT_EQ(agents, 1);
}

TEST(EphemeralTransport, RedirectIsAFailure)
{
    TransportFixture f;
    f.server.route("GET", "/moved", ScriptedResponse{301, {{"Location", "/elsewhere"}}, ""});
    f.server.route("GET", "/elsewhere", ScriptedResponse{200, {}, "followed"});
    EphemeralTransport transport(f.ctx);
    EXPECT_EQ(kindOf([&] { f.send(transport, "/moved"); }), TransportError::Kind::redirect);
    // One recorded request means that /elsewhere was not contacted, although it would have
    // answered 200.
    EXPECT_EQ(f.server.requestCount(), 1u);
}

TEST(EphemeralTransport, WholeExchangeIsBounded)
{
    TransportFixture f;
    f.server.route("GET", "/slow", ScriptedResponse{200, {}, "late", 3000ms});
    // The request asks for 60 s; the transport's own bound (here shortened) ends it.
    EphemeralTransport transport(f.ctx, 300);
    const auto start = test::Clock::now();
    EXPECT_EQ(kindOf([&] { f.send(transport, "/slow"); }), TransportError::Kind::timeout);
    // The lower bound leaves 50 ms of slack below the 300 ms limit. The upper one stays under the
    // server's 3000 ms delay, so a transport that waited for the answer would fail.
    EXPECT_GE(test::msSince(start), 250);
    EXPECT_LT(test::msSince(start), 2500);
}

TEST(OfflineTransport, FailsAtOnce)
{
    asio::io_context ctx;
    OfflineTransport offline;
    HTTPRequest request;
    request.url = "https://velmora.app/api/v1/latest";
    // No server is set up: the offline transport reports a network error for a well-formed https
    // request.
    EXPECT_EQ(kindOf([&] { runBlocking(ctx, offline.send(request)); }), TransportError::Kind::network);
}

// The usage client through the real transport against a loopback stand-in of the web service:
// only 204 (ping) and 202 (subscription) count, and a redirect is a failure.
TEST(EphemeralTransport, UsageClientOverLoopback)
{
    struct Case {
        int pingStatus;
        int subscribeStatus;
        bool accepted; // both
    };
    // The third case swaps the two accepted codes, which shows that each endpoint insists on its
    // own and not on any 2xx status.
    for (const auto& c : {Case{204, 202, true}, Case{200, 200, false}, Case{202, 204, false}, Case{301, 301, false}}) {
        SCOPED_TRACE(c.pingStatus);
        // Server, data folder and client are new in each round, so a sentFirst saved by an
        // accepted ping cannot leak into the next case.
        TransportFixture f;
        test::TempDir tmp;
        Home home(tmp / "data");
        // A 404 here means that no release is found; the ping must go out all the same.
        f.server.route("GET", "/api/v1/latest", ScriptedResponse{404, {}, ""});
        f.server.route("POST", "/api/v1/ping", ScriptedResponse{c.pingStatus, {{"Location", "/x"}}, ""});
        f.server.route("POST", "/api/v1/subscribe", ScriptedResponse{c.subscribeStatus, {{"Location", "/x"}}, ""});
        auto client = std::make_shared<UsageClient>(home, std::make_shared<EphemeralTransport>(f.ctx),
                                                    Usage::Env{{"VELMORA_WEB_ORIGIN", f.server.url()}},
                                                    UsageClient::Clock{}, true);
        Settings settings;
        // Turned on before the tick, whose ping this test is about.
        settings.usageCounts = true;
        runBlocking(f.ctx, client->tick(settings, "1.0", Lang::en, {}));
        EXPECT_EQ(client->state().sentFirst, c.accepted);
        EXPECT_EQ(runBlocking(f.ctx, client->subscribe("a@b.c", Lang::en)), c.accepted);

        const auto requests = f.server.requests();
        // The tick makes two requests and the subscription the third, so requests[1] still belongs
        // to the tick.
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
        EXPECT_EQ(requests[1].header("User-Agent"), "Velmora");
    }
}

TEST(EphemeralTransport, UsageClientReadsSmallAnswersOnly)
{
    // A release answer past 64 KiB is cut off, not read into memory, and gives no release; one
    // just within is taken.
    const auto answer = [](std::size_t size) {
        std::string body = R"({"version":"9.0","url":"https://velmora.app/d","sha256":")" + std::string(64, 'a') +
                           R"(","notes":")";
        // Pads the notes so that the body is exactly size bytes: the 2 stands for the closing
        // quote and brace. The size must exceed the fixed part, or the unsigned subtraction wraps
        // around.
        body += std::string(size - body.size() - 2, 'n') + "\"}";
        return body;
    };
    // Exactly 65536 bytes is still accepted, so the limit is inclusive; 1 MiB is well past it.
    // Both bodies are valid JSON, so size alone decides.
    for (const auto& [size, taken] : {std::pair{std::size_t{64 * 1024}, true}, std::pair{std::size_t{1 << 20}, false}}) {
        SCOPED_TRACE(size);
        TransportFixture f;
        test::TempDir tmp;
        f.server.route("GET", "/api/v1/latest", ScriptedResponse{200, {}, answer(size)});
        UsageClient client(Home(tmp / "data"), std::make_shared<EphemeralTransport>(f.ctx),
                           Usage::Env{{"VELMORA_WEB_ORIGIN", f.server.url()}}, UsageClient::Clock{}, true);
        EXPECT_EQ(runBlocking(f.ctx, client.fetchLatest()).has_value(), taken);
    }
}

} // namespace
} // namespace velmora
