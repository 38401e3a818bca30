/*
 * Checks HTTPBdkClient from two sides. WireTest sends through a real CurlTransport to FakeBdk, a
 * server inside the test, while StubTransport answers in memory and keeps the requests it was
 * given. The calls are coroutines that each test runs on its own loop, and bdkFailure turns an
 * expected BdkError into a value, so message, kind and status can be compared together. The tests
 * fix the requests as sent, the naming of failures, which addresses are refused before sending,
 * how a caller's cancellation passes through, and the bound on the size of an answer.
 */
#include "core/bot/http_bdk_client.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <variant>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "support/elapsed.hpp"
#include "support/fake_bdk.hpp"
#include "support/loopback_server.hpp"
#include "support/peak_memory.hpp"
#include "support/test_files.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::FakeBdk;

namespace {

// The failure of a call, or a test failure when it succeeds.
template <class T>
std::optional<BdkError> bdkFailure(asio::io_context& ctx, asio::awaitable<T> call)
{
    // Only BdkError is caught; another exception leaves the helper and fails the test with its own
    // message. The result is empty only after a failure has been recorded.
    try {
        runBlocking(ctx, std::move(call));
        ADD_FAILURE() << "the call succeeded";
    } catch (const BdkError& e) {
        return e;
    }
    return std::nullopt;
}

class WireTest : public ::testing::Test {
protected:
    // Each call makes a new client, but they share the fixture's transport and with it the
    // connections curl keeps open.
    HTTPBdkClient client(std::string key = "key-1", std::int64_t callTimeoutMs = 10000)
    {
        return HTTPBdkClient(std::move(key), fake.baseURL(), transport, callTimeoutMs);
    }

    // Members are destroyed in reverse order, so the loop is declared first: the transport runs on
    // it and has to go before it.
    asio::io_context ctx;
    FakeBdk fake;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>(ctx);
};

// Answers every send with what the test's function gives; records the requests.
class StubTransport : public HTTPTransport {
public:
    // Called once per send. A test may replace it with a function that throws, which then acts as
    // a failing transport.
    std::function<HTTPResponse()> answer = [] { return HTTPResponse { 200, {}, "{}" }; };
    std::vector<HTTPRequest> seen;

    asio::awaitable<HTTPResponse> send(HTTPRequest request) override
    {
        // Recorded before the answer is made, so a request whose answer throws is still counted.
        seen.push_back(std::move(request));
        co_return answer();
    }
};

} // namespace

TEST_F(WireTest, EveryCallWithItsHeadersPathAndBody)
{
    auto c = client();
    const NamedSession session = runBlocking(ctx, c.getOrCreateSession("Work"));
    EXPECT_FALSE(session.id.empty());
    EXPECT_EQ(session.name, "Work");
    // A session without entries reports -1, which is also the cursor that reads from the start, as
    // the getEntries call below does.
    EXPECT_EQ(session.latestUpdatedSeq, "-1");
    EXPECT_EQ(runBlocking(ctx, c.sendMessage(session.id, "m1", "hi \"there\"")).delivery, "accepted_temporal");
    // The message id decides, not the text: the second send with m1 is a duplicate, and the page
    // read next holds only the first text.
    EXPECT_EQ(runBlocking(ctx, c.sendMessage(session.id, "m1", "again")).delivery, "duplicate");
    const HistoryPage page = runBlocking(ctx, c.getEntries(session.id, "-1"));
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].text, "hi \"there\"");
    EXPECT_EQ(page.entries[0].role, "user");
    EXPECT_EQ(page.turn, Turn::idleNow);

    // The requests are in call order: 0 creates the session, 1 and 2 are the two sends, 3 is the
    // read.
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string base(FakeBdk::basePath);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, base);
    EXPECT_EQ(requests[0].body, R"({"name":"Work"})");
    EXPECT_EQ(requests[1].target, base + "/" + session.id + "/messages");
    EXPECT_EQ(requests[1].body, R"({"messageId":"m1","text":"hi \"there\""})");
    EXPECT_EQ(requests[3].method, "GET");
    EXPECT_EQ(requests[3].target, base + "/" + session.id + "/entries?afterUpdatedSeq=-1");
    EXPECT_EQ(requests[3].body, "");
    // The headers are the same for each call, so even the GET, which has no body, carries a
    // content type.
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("authorization"), "Bearer key-1") << r.method;
        EXPECT_EQ(r.header("content-type"), "application/json") << r.method;
        EXPECT_EQ(r.header("x-cursor-client-type"), "agent-serve") << r.method;
        EXPECT_EQ(r.header("expect"), std::nullopt) << r.method;
    }
}

TEST_F(WireTest, FailuresOverTheWire)
{
    const std::string id = fake.createSession("Work");
    struct Case {
        const char* name;
        FakeBdk::Fault fault;
        std::function<asio::awaitable<void>(HTTPBdkClient)> call;
        std::string message;
        BdkError::Kind kind;
        // Kept when the client judged an HTTP answer, even one whose body it could not read. It is
        // empty for a broken connection and for a redirect, which the transport turns into a
        // failure.
        std::optional<std::int64_t> status;
    };
    // The captured id lives in the lambda object and not in the coroutine's frame, so the lambda
    // has to outlive the call; the table below holds a copy of it. The client is a parameter and
    // is therefore moved into the frame.
    auto entries = [id](HTTPBdkClient c) -> asio::awaitable<void> { co_await c.getEntries(id, "-1"); };
    auto session = [](HTTPBdkClient c) -> asio::awaitable<void> { co_await c.getOrCreateSession("Work"); };
    auto send = [id](HTTPBdkClient c) -> asio::awaitable<void> { co_await c.sendMessage(id, "m", "t"); };
    using K = BdkError::Kind;
    using Call = FakeBdk::Call;
    const std::string path = "/" + id;
    // A message is built from the method, the path without its query, and either the status or a
    // reason. Of the statuses here 401 is auth, while 429 and 503 are upstream. A 2xx answer with
    // an unusable body is upstream as well and keeps its status.
    const Case cases[] = {
        { "503 names the path without its query", { .call = Call::entries, .status = 503 }, entries,
          "BDK GET " + path + "/entries -> 503", K::upstream, 503 },
        { "401 with an empty path: two blanks", { .call = Call::session, .status = 401 }, session, "BDK POST  -> 401", K::auth, 401 },
        { "429", { .call = Call::messages, .status = 429 }, send, "BDK POST " + path + "/messages -> 429", K::upstream, 429 },
        { "a redirect is never followed", { .call = Call::entries, .status = 302, .headers = { { "Location", "/elsewhere" } } }, entries,
          "BDK GET " + path + "/entries failed: other", K::network, std::nullopt },
        { "a malformed body", { .call = Call::entries, .status = 200, .body = "{\"entries\": [" }, entries,
          "BDK GET " + path + "/entries returned an unexpected body", K::upstream, 200 },
        { "an empty 204", { .call = Call::messages, .status = 204 }, send, "BDK POST " + path + "/messages returned an unexpected body",
          K::upstream, 204 },
        { "a record of the wrong shape", { .call = Call::session, .status = 200, .body = "[1]" }, session,
          "BDK POST  returned an unexpected body", K::upstream, 200 },
        { "a page nested past any stack",
          { .call = Call::entries, .status = 200,
            .body = R"({"latestUpdatedSeq":"1","entries":[{"seq":"1","kind":"x","deep":)" + test::deeplyNested()
                    + "}]}" },
          entries, "BDK GET " + path + "/entries returned an unexpected body", K::upstream, 200 },
        // curl retries once on a fresh connection when a reused one dies unanswered.
        { "a connection closed unanswered", { .call = Call::entries, .drop = true, .times = 2 }, entries,
          "BDK GET " + path + "/entries failed: other", K::network, std::nullopt },
    };
    for (const auto& c : cases) {
        fake.inject(c.fault);
        const auto e = bdkFailure(ctx, c.call(client()));
        ASSERT_TRUE(e) << c.name;
        EXPECT_STREQ(e->what(), c.message.c_str()) << c.name;
        EXPECT_EQ(e->kind(), c.kind) << c.name;
        EXPECT_EQ(e->status(), c.status) << c.name;
    }

    const auto rejected = bdkFailure(ctx, session(client(std::string(FakeBdk::rejectedKey))));
    ASSERT_TRUE(rejected);
    // Whole-value equality: a key the server turns down gives the same error as the injected 401
    // above.
    EXPECT_EQ(*rejected, BdkError("BDK POST  -> 401", K::auth, 401));
}

// The read that hands its page over on the heap is the same read: the same page, the same failures.
TEST_F(WireTest, EntriesOnTheHeapAreTheSameRead)
{
    const std::string id = fake.createSession("Work");
    fake.append(id, "message", "user", "hi");
    fake.append(id, "send-message", "assistant", "hello", true);
    using Call = FakeBdk::Call;
    // Each fault is set for two uses, one for the plain read and one for the read on the heap, so
    // both meet the same answer.
    const std::optional<FakeBdk::Fault> faults[] = {
        std::nullopt,
        FakeBdk::Fault { .call = Call::entries, .status = 503, .times = 2 },
        FakeBdk::Fault { .call = Call::entries, .status = 401, .times = 2 },
        FakeBdk::Fault { .call = Call::entries, .status = 200, .body = "{\"entries\": [", .times = 2 },
        FakeBdk::Fault { .call = Call::entries, .status = 200, .body = "[1]", .times = 2 },
    };
    // Page and error share one variant, so a single comparison covers success and failure.
    const auto outcome = [&](auto call) -> std::variant<HistoryPage, BdkError> {
        try {
            return runBlocking(ctx, std::move(call));
        } catch (const BdkError& e) {
            return e;
        }
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault ? fault->body + " " + std::to_string(fault->status.value_or(0)) : "no fault");
        if (fault)
            fake.inject(*fault);
        auto c = client();
        const auto plain = outcome(c.getEntries(id, "-1"));
        // Dereferencing the heap result gives both reads the same type to compare. Client and id
        // come in as parameters because those live in the coroutine's frame, while captures would
        // stay in the lambda object.
        const auto held = outcome([](HTTPBdkClient c, std::string id) -> asio::awaitable<HistoryPage> {
            co_return *co_await c.getEntriesOnHeap(std::move(id), "-1");
        }(c, id));
        EXPECT_EQ(plain.index(), held.index());
        EXPECT_EQ(plain, held);
        // Two equal results could still both be empty, so without a fault the two appended entries
        // have to be there.
        if (!fault) {
            ASSERT_TRUE(std::holds_alternative<HistoryPage>(held));
            EXPECT_EQ(std::get<HistoryPage>(held).entries.size(), 2u);
        }
    }
}

TEST_F(WireTest, TheCallLimitEndsAStalledExchange)
{
    const std::string id = fake.createSession("Work");
    // The server holds its answer for 3000 ms and the client allows 200 ms, so ending below 2000
    // ms shows that the client's own limit stopped the call.
    fake.inject({ .call = FakeBdk::Call::entries, .stall = 3000ms });
    const auto started = std::chrono::steady_clock::now();
    const auto e = bdkFailure(ctx, client("key-1", 200).getEntries(id, "5"));
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, BdkError("BDK GET /" + id + "/entries failed: TimeoutError", BdkError::Kind::network));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);
}

TEST_F(WireTest, SegmentsAreEncodedAndMessagesShowTheEncodedForm)
{
    // The slash becomes %2F, which keeps "a b/c" a single path segment. The fake has no such
    // session and answers 404, a request failure.
    const auto e = bdkFailure(ctx, client().getEntries("a b/c", "-1 2"));
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, BdkError("BDK GET /a%20b%2Fc/entries -> 404", BdkError::Kind::request, 404));
    EXPECT_EQ(fake.requests().back().target, std::string(FakeBdk::basePath) + "/a%20b%2Fc/entries?afterUpdatedSeq=-1%202");

    // Dots are unreserved, and the path travels as built: ".." must not climb out of the sessions.
    for (const std::string dots : { ".", ".." }) {
        const auto d = bdkFailure(ctx, client().getEntries(dots, "-1"));
        ASSERT_TRUE(d) << dots;
        EXPECT_EQ(*d, BdkError("BDK GET /" + dots + "/entries -> 404", BdkError::Kind::request, 404)) << dots;
        // By default curl resolves dot segments, which would drop ".." together with the segment
        // before it. The server has to see the dots in the target.
        EXPECT_EQ(fake.requests().back().target, std::string(FakeBdk::basePath) + "/" + dots + "/entries?afterUpdatedSeq=-1")
            << dots;
    }
}

TEST(HTTPBdkClient, SegmentEncoding)
{
    // These marks pass through unchanged, as they do in JavaScript's encodeURIComponent.
    EXPECT_EQ(HTTPBdkClient::encodeSegment("Az09-_.!~*'()"), "Az09-_.!~*'()");
    // A percent sign is encoded too, so text that is already encoded gets encoded a second time:
    // "%20" would become "%2520".
    EXPECT_EQ(HTTPBdkClient::encodeSegment("a b/c?d=e&f#%"), "a%20b%2Fc%3Fd%3De%26f%23%25");
    // Encoding works on bytes: one character of two UTF-8 bytes gives two escapes.
    EXPECT_EQ(HTTPBdkClient::encodeSegment("\xC3\xA9"), "%C3%A9");
    // One bad byte empties the whole result, the valid "ok" before it included.
    EXPECT_EQ(HTTPBdkClient::encodeSegment("ok\xC3"), ""); // not UTF-8
    // The cut is made at the question mark, which keeps the cursor out of error messages.
    EXPECT_EQ(HTTPBdkClient::redact("/1/entries?afterUpdatedSeq=7"), "/1/entries");
    EXPECT_EQ(HTTPBdkClient::redact(""), "");
}

TEST(HTTPBdkClient, StatusDecidesTheKind)
{
    asio::io_context ctx;
    auto stub = std::make_shared<StubTransport>();
    HTTPBdkClient c("k", "http://127.0.0.1:9/v0/grokbot/sessions", stub, 1000);
    using K = BdkError::Kind;
    // 401 and 403 are auth, 429 and the 5xx codes are upstream, and the other codes here are
    // request. 499 beside 500 marks the edge. The stub can hand over a 301 as a plain status
    // because refusing redirects is the transport's work.
    const std::pair<long, K> cases[] = {
        { 199, K::request }, { 301, K::request }, { 304, K::request }, { 400, K::request }, { 401, K::auth },
        { 403, K::auth },    { 404, K::request }, { 429, K::upstream }, { 499, K::request }, { 500, K::upstream },
        { 503, K::upstream }, { 599, K::upstream },
    };
    for (const auto& [status, kind] : cases) {
        stub->answer = [s = status] { return HTTPResponse { s, {}, "{}" }; };
        const auto e = bdkFailure(ctx, c.sendMessage("7", "m", "t"));
        ASSERT_TRUE(e);
        EXPECT_EQ(*e, BdkError("BDK POST /7/messages -> " + std::to_string(status), kind, status));
    }
    // The status is a success, but delivery is a number and not text, so the shape check fails the
    // call and the error keeps the 201.
    stub->answer = [] { return HTTPResponse { 201, {}, R"({"delivery": 1})" }; };
    EXPECT_EQ(*bdkFailure(ctx, c.sendMessage("7", "m", "t")),
              BdkError("BDK POST /7/messages returned an unexpected body", K::upstream, 201));
}

TEST(HTTPBdkClient, TransportFailuresAreNamed)
{
    asio::io_context ctx;
    auto stub = std::make_shared<StubTransport>();
    HTTPBdkClient c("k", "http://127.0.0.1:9/s", stub, 1000);
    stub->answer = []() -> HTTPResponse { throw TransportError(TransportError::Kind::timeout, "timed out"); };
    EXPECT_EQ(*bdkFailure(ctx, c.getEntries("1", "2")),
              BdkError("BDK GET /1/entries failed: TimeoutError", BdkError::Kind::network));
    // A cancellation the transport reports while the caller goes on.
    stub->answer = []() -> HTTPResponse { throw asio::system_error(asio::error::operation_aborted); };
    // Nobody cancelled this call, so the abort becomes an ordinary BdkError. When the caller
    // cancels, the abort has to pass through unwrapped, as CallerCancellationIsNoBdkError checks.
    EXPECT_EQ(*bdkFailure(ctx, c.getEntries("1", "2")),
              BdkError("BDK GET /1/entries failed: AbortError", BdkError::Kind::network));
    // Even a BdkError from inside the transport is wrapped: only its type name survives, not its
    // auth kind or its 401.
    stub->answer = []() -> HTTPResponse { throw BdkError("inner", BdkError::Kind::auth, 401); };
    EXPECT_EQ(*bdkFailure(ctx, c.getEntries("1", "2")),
              BdkError("BDK GET /1/entries failed: BdkError", BdkError::Kind::network));
}

TEST(HTTPBdkClient, AddressIsJoinedAsTextOrRefused)
{
    asio::io_context ctx;
    auto stub = std::make_shared<StubTransport>();
    stub->answer = [] { return HTTPResponse { 200, {}, R"({"id": "1"})" }; };
    // The base is not tidied. The session call uses it as it stands, and the message path adds its
    // own slash, which gives the double slash expected below.
    runBlocking(ctx, HTTPBdkClient("k", "http://127.0.0.1:9/s/", stub, 1000).getOrCreateSession("n"));
    runBlocking(ctx, HTTPBdkClient("k", "http://127.0.0.1:9/s/", stub, 1000).sendMessage("1", "m", "t"));
    ASSERT_EQ(stub->seen.size(), 2u);
    EXPECT_EQ(stub->seen[0].url, "http://127.0.0.1:9/s/");
    EXPECT_EQ(stub->seen[1].url, "http://127.0.0.1:9/s//1/messages");
    EXPECT_EQ(stub->seen[1].timeoutMs, 1000);

    // A blank in the host, text without a scheme and an empty base are each refused before the
    // transport is asked, so the count of seen requests stays at 2.
    for (const char* base : { "http://exa mple.com/s", "not a url", "" }) {
        const auto e = bdkFailure(ctx, HTTPBdkClient("k", base, stub, 1000).getOrCreateSession("n"));
        ASSERT_TRUE(e) << base;
        EXPECT_EQ(*e, BdkError("BDK POST  failed: bad URL", BdkError::Kind::request)) << base;
    }
    EXPECT_EQ(stub->seen.size(), 2u);
}

// Every call's address is sent exactly when curl takes the joined text, whatever the base and the
// segments: the client asks curl about the base once, and about a call's URL only when it must.
TEST(HTTPBdkClient, AnAddressIsRefusedExactlyWhenCurlRefusesIt)
{
    // Asks curl's own parser. With flags 0 it neither guesses a missing scheme nor takes one that
    // curl does not support.
    auto curlTakes = [](const std::string& url) {
        CURLU* parsed = curl_url();
        // c_str() ends at the first NUL, so for the base with a NUL inside curl judges only the
        // part in front of it.
        const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
        curl_url_cleanup(parsed);
        return ok;
    };
    const std::string bases[] = {
        "http://127.0.0.1:9/s", "HTTP://127.0.0.1:9", "https://h.example/s/", "http://h.example/s?q=1",
        "http://h.example/s#f", "http://h:", "http://h:/s", "http://u@h/s", "http://[::1]:9/s",
        "http://h/a%", "http://h/a%zz", "http://h:99999/s", "http://h%/s", "http://h!/s", "http://[::1/s",
        "http:/", "http:", "http:/h", "http:///h", "http://", "https:", "ftp://h/s", "file:///s", "h/s", "",
        "http://h/ s", "http://h/s\x01", "http://h/s\x7f", std::string("http://h/s\0x", 12),
    };
    // "\xff" is not UTF-8 and encodes to an empty segment, which leaves two slashes in a row. The
    // last id is 71680 bytes long, so length alone can decide about the URL.
    const std::string sessions[] = { "1", "a b/c", "..", "h!(x)", "\xff", std::string(70 * 1024, 'a') };

    asio::io_context ctx;
    auto stub = std::make_shared<StubTransport>();
    stub->answer = [] { return HTTPResponse { 200, {}, R"({"id": "1"})" }; };
    for (const std::string& base : bases) {
        // One client serves all the calls on a base, so what it learned about the base on the
        // first call is put to use on the later ones.
        HTTPBdkClient client("k", base, stub, 1000);
        // The call is passed as a function, so creating it and running it both happen inside the
        // try block. The last argument is the start of the expected message, without the query.
        auto check = [&](const std::string& path, auto call, const std::string& what) {
            const std::string url = base + path;
            stub->seen.clear();
            std::optional<BdkError> refusal;
            try {
                runBlocking(ctx, call());
            } catch (const BdkError& e) {
                // Only address refusals matter here. Another BdkError, such as one about the
                // answer's body, is dropped, because the request was sent and the stub has
                // recorded it.
                if (std::string_view(e.what()).ends_with("bad URL"))
                    refusal = e;
            }
            if (curlTakes(url)) {
                // Messages show the first 80 characters only, as one of the ids makes URLs of more
                // than 70 KB.
                EXPECT_FALSE(refusal) << url.substr(0, 80);
                ASSERT_EQ(stub->seen.size(), 1u) << url.substr(0, 80);
                EXPECT_EQ(stub->seen[0].url, url);
            } else {
                // An empty optional is unequal to a BdkError, so a missing refusal fails here as
                // well.
                EXPECT_EQ(refusal, BdkError(what + " failed: bad URL", BdkError::Kind::request)) << url.substr(0, 80);
                EXPECT_TRUE(stub->seen.empty()) << url.substr(0, 80);
            }
        };
        check("", [&] { return client.getOrCreateSession("n"); }, "BDK POST ");
        for (const std::string& id : sessions) {
            const std::string segment = "/" + HTTPBdkClient::encodeSegment(id);
            check(segment + "/messages", [&] { return client.sendMessage(id, "m", "t"); },
                  "BDK POST " + segment + "/messages");
            // The query takes part in the address check but is left out of the expected message.
            check(segment + "/entries?afterUpdatedSeq=" + HTTPBdkClient::encodeSegment("-1 2"),
                  [&] { return client.getEntries(id, "-1 2"); }, "BDK GET " + segment + "/entries");
        }
    }
}

TEST_F(WireTest, CallerCancellationIsNoBdkError)
{
    const std::string id = fake.createSession("Work");
    fake.inject({ .call = FakeBdk::Call::entries, .stall = 3000ms });
    asio::cancellation_signal cancel;
    std::exception_ptr outcome;
    bool done = false;
    auto c = client();
    // The slot ties the signal to this one call, so the signal has to outlive it. The handler
    // stores the raw exception, which lets the test see its exact type.
    asio::co_spawn(ctx, c.getEntries(id, "-1"), asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, HistoryPage) {
                       outcome = e;
                       done = true;
                   }));
    asio::steady_timer t(ctx, 100ms);
    t.async_wait([&](const asio::error_code&) { cancel.emit(asio::cancellation_type::terminal); });
    const auto started = std::chrono::steady_clock::now();
    // Returns when both the timer and the call are finished. A call that ignored the cancellation
    // would hold the loop until the stalled answer came at 3000 ms, past the bound checked below.
    ctx.run();
    ASSERT_TRUE(done);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);
    try {
        std::rethrow_exception(outcome);
    } catch (const asio::system_error& e) {
        // The abort has to arrive as asio's own error; a BdkError would land in the catch-all
        // below.
        EXPECT_EQ(e.code(), asio::error::operation_aborted);
    } catch (...) {
        ADD_FAILURE() << "not a cancellation";
    }
}

TEST_F(WireTest, AKeyThatCouldSplitTheHeaderIsNeverSentNorShown)
{
    // Written out as it stands, the line break would end the authorization header and start a
    // second one. The failure is a network error named "other", its message does not contain the
    // key, and the server sees no request.
    const auto e = bdkFailure(ctx, client("secret\r\nx-evil: 1").getOrCreateSession("Work"));
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, BdkError("BDK POST  failed: other", BdkError::Kind::network));
    EXPECT_EQ(std::string(e->what()).find("secret"), std::string::npos);
    EXPECT_TRUE(fake.requests().empty());
}

TEST(HTTPBdkClient, TextThatIsNotUTF8IsSentWithReplacementCharacters)
{
    asio::io_context ctx;
    auto stub = std::make_shared<StubTransport>();
    HTTPBdkClient c("k", "http://127.0.0.1:9/s", stub, 1000);
    // The single byte FF is replaced by EF BF BD, the UTF-8 form of U+FFFD; the text on both sides
    // of it stays.
    runBlocking(ctx, c.sendMessage("1", "m", "ok\xFF!"));
    ASSERT_EQ(stub->seen.size(), 1u);
    EXPECT_EQ(stub->seen[0].body, "{\"messageId\":\"m\",\"text\":\"ok\xEF\xBF\xBD!\"}");
}

// Every body the client sends is what the JSON writer makes of its fields, for any text.
TEST(HTTPBdkClient, BodiesAreWhatTheJSONWriterMakesOfTheirFields)
{
    asio::io_context ctx;
    auto stub = std::make_shared<StubTransport>();
    HTTPBdkClient c("k", "http://127.0.0.1:9/s", stub, 1000);
    // The reference body. Both the map and the JSON object sort by name, so messageId comes before
    // text, and the client has to write them in that order. The arguments of dump ask for compact
    // output, UTF-8 left unescaped, and replacement of invalid bytes.
    auto written = [](const std::map<std::string, std::string>& fields) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [name, value] : fields)
            object[name] = value;
        return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // Among the invalid texts are a lead byte without its follower, an encoded surrogate (ED A0
    // 80) and a value just past the last code point (F4 90 80 80). The literal before "b" is split
    // because "\x80b" would be read as one longer hex escape.
    std::vector<std::string> texts = {
        "", "plain", "quote \" backslash \\ slash /", std::string("nul \0 inside", 12), "\b\f\n\r\t\x01\x1F\x7F",
        "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8C\x99", "\xFF", "\xC3", "a\xED\xA0\x80" "b", "\xF4\x90\x80\x80", "\u2028\u2029",
    };
    std::mt19937 random(7);
    // The NUL is added as a character because a literal converted to a string ends at its first
    // NUL. Picking single bytes cuts the multi-byte characters at random places, which gives valid
    // and broken UTF-8 in the same text.
    const std::string alphabet = std::string("a\"\\/\b\n\x01\x1F\x7F ") + '\0' + "\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\xFF\x80";
    for (int i = 0; i < 300; ++i) {
        std::string t;
        // Lengths run from 0 to 11.
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            t += alphabet[random() % alphabet.size()];
        texts.push_back(t);
    }
    for (const auto& text : texts) {
        stub->seen.clear();
        // The id carries the text as well, so both fields of the message go through the escaping.
        runBlocking(ctx, c.sendMessage("1", "m-" + text, text));
        runBlocking(ctx, c.getOrCreateSession(text));
        ASSERT_EQ(stub->seen.size(), 2u);
        EXPECT_EQ(stub->seen[0].body, written({ { "messageId", "m-" + text }, { "text", text } })) << testing::PrintToString(text);
        EXPECT_EQ(stub->seen[1].body, written({ { "name", text } })) << testing::PrintToString(text);
    }
}

TEST(HTTPBdkClient, AnAnswerPastTheLimitFailsAsResponseTooLargeWithBoundedMemory)
{
    const std::string piece(64 * 1024, 'x');
    struct Case {
        const char* name;
        test::Headers headers;
        std::int64_t pieces; // -1: for ever
    };
    // 800 pieces of 64 KB make 52428800 bytes. This row announces its length in advance; the
    // endless one gives no sign of its size before it is read.
    const Case cases[] = {
        {"endless chunked body", {}, -1},
        {"50 MB body", {{"Content-Length", std::to_string(800 * piece.size())}}, 800},
    };
    for (const auto& c : cases) {
        test::LoopbackServer server;
        server.routePrefix("GET", "/s/", [&](const test::ReceivedRequest&) {
            test::ScriptedResponse r{200, c.headers, ""};
            // Each request gets its own countdown. Starting from -1 it does not reach zero, so the
            // body goes on until the client leaves.
            r.chunks = [&piece, left = c.pieces]() mutable -> std::optional<std::string> {
                if (left == 0)
                    return std::nullopt;
                if (left > 0)
                    --left;
                return piece;
            };
            return r;
        });
        asio::io_context ctx;
        HTTPBdkClient client("k", server.url("/s"), std::make_shared<CurlTransport>(ctx), 10000);
        // Where the peak cannot be reset, an earlier and higher peak would hide the growth, so the
        // memory check is left out.
        const bool measured = test::resetPeakResident();
        const std::int64_t before = test::peakResidentBytes();
        const auto start = test::Clock::now();
        const auto e = bdkFailure(ctx, client.getEntries("7", "-1"));
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(*e, BdkError("BDK GET /7/entries failed: response too large", BdkError::Kind::network)) << c.name;
        EXPECT_LT(test::msSince(start), 5000) << c.name; // well within the call's limit
        // 40 MB is less than the 50 MB body, so a client that kept the whole answer before failing
        // would not pass.
        if (measured)
            EXPECT_LT(test::peakResidentBytes() - before, 40 * 1024 * 1024) << c.name;
    }
}
