/*
 * Checks how VoiceResponder turns a response into header fields, decides whether a caller is on
 * the same machine, builds a request and copes with a handler that throws. The first two tests are
 * tables of rows passed to static functions, so a new rule needs only a new row. The last one runs
 * coroutines to completion on a local io_context, so no socket or server is involved.
 */
#include "gateway/voice_responder.hpp"

#include <stdexcept>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"

using namespace velmora;

namespace {

// The default body is two bytes long, which is why rows that don't set their own body or length
// expect a Content-Length of 2.
VoiceResponse withHeaders(std::map<std::string, std::string> headers, std::string body = "hi")
{
    VoiceResponse response;
    response.headers = std::move(headers);
    response.body = std::move(body);
    return response;
}

// Ends at the first read, so a body collected from it is the empty string.
class NoBody : public BodySource {
public:
    asio::awaitable<std::optional<std::string>> next() override { co_return std::nullopt; }
};

} // namespace

TEST(VoiceResponder, SortsCleansAndCompletesTheResponseFields)
{
    struct Case {
        const char* what;
        VoiceResponse response;
        std::string connection;
        HTTPHeaders fields;
    };
    // The row using this passes an empty connection argument, so its "Connection: close" can only
    // come from the flag.
    VoiceResponse closing = VoiceResponse::text(413, "too long");
    closing.close = true;
    // Uppercase letters sort before lowercase ones, so "X-A" precedes "content-type". In the
    // duplicate row the map yields "Content-Type", "Z", "content-type": the last supplies spelling
    // and value "b", but stays ahead of "Z".
    const Case cases[] = {
        {"byte order of the names, Content-Length last",
         withHeaders({{"x-b", "2"}, {"X-A", "1"}, {"content-type", "t"}}), "",
         {{"X-A", "1"}, {"content-type", "t"}, {"x-b", "2"}, {"Content-Length", "2"}}},
        {"a name that is not a token is left out", withHeaders({{"Bad Name", "x"}, {"", "y"}, {"ok", "z"}}), "",
         {{"ok", "z"}, {"Content-Length", "2"}}},
        {"one field per name, the later one's value in the earlier one's place",
         withHeaders({{"Content-Type", "a"}, {"content-type", "b"}, {"Z", "z"}}), "",
         {{"content-type", "b"}, {"Z", "z"}, {"Content-Length", "2"}}},
        {"values trimmed, inner control characters made spaces",
         withHeaders({{"a", " \t x\r\ny\x01z \x7f"}, {"b", "\r\n"}}), "",
         {{"a", "x  y z"}, {"b", ""}, {"Content-Length", "2"}}},
        {"close asked for", closing, "",
         {{"cache-control", "no-store"}, {"content-type", "text/plain; charset=utf-8"}, {"Connection", "close"},
          {"Content-Length", "8"}}},
        {"the response's own length is kept", withHeaders({{"content-length", "2"}}), "close",
         {{"content-length", "2"}, {"Connection", "close"}}},
        {"a connection field of the response gives way", withHeaders({{"connection", "x"}}, ""), "keep-alive",
         {{"Connection", "keep-alive"}, {"Content-Length", "0"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceResponder::fields(c.response, c.connection), c.fields) << c.what;
}

TEST(VoiceResponder, TellsWhetherTheCallerIsOnThisMachine)
{
    using Opt = std::optional<std::string>;
    struct Case {
        Opt remote, local;
        bool here;
    };
    // Without a remote address the answer is false even if the local one is loopback. A
    // non-loopback remote counts only when it equals the local address, ignoring letter case, the
    // zone after "%" and an "::ffff:" prefix.
    const Case cases[] = {
        {std::nullopt, "127.0.0.1", false},
        {"127.0.0.5", std::nullopt, true},
        {"::1", std::nullopt, true},
        {"::FFFF:127.0.0.1", std::nullopt, true},
        {"192.168.1.20", "192.168.1.20", true},
        {"192.168.1.20", "192.168.1.10", false},
        {"192.168.1.20", std::nullopt, false},
        {"FE80::1%en0", "fe80::1%lo0", true},
        {"::ffff:192.168.1.20", "192.168.1.20", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceResponder::isThisMac(c.remote, c.local), c.here) << c.remote.value_or("none");
}

TEST(VoiceResponder, BuildsTheRequestAndNeverFails)
{
    RequestParser::Head head;
    head.method = "GET";
    head.target = "";
    head.token = "secret";
    auto signal = std::make_shared<CancelSignal>();
    VoiceRequest request = VoiceResponder::request(head, std::make_unique<NoBody>(), signal, true);
    EXPECT_EQ(request.target, "/");
    EXPECT_EQ(request.token, "secret");
    EXPECT_EQ(request.signal, signal);
    EXPECT_TRUE(request.here);

    asio::io_context ctx;
    EXPECT_EQ(runBlocking(ctx, request.readBody(10)), std::string());

    // The unreachable co_return makes this lambda a coroutine, so the exception surfaces when the
    // result is awaited, not at the call itself.
    const VoiceResponder failing([](VoiceRequest) -> asio::awaitable<VoiceResponse> {
        throw std::runtime_error("boom");
        co_return VoiceResponse{};
    });
    const VoiceResponse response = runBlocking(ctx, failing.respond(VoiceRequest{}));
    EXPECT_EQ(response.status, 500);
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.dropped);
}
