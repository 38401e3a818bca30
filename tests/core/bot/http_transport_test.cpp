/*
 * Holds CurlTransport and AsioTransport to one contract through the HTTPTransport interface. A
 * send is a coroutine run on the test's loop, while LoopbackServer and RawServer answer outside
 * it: the first from scripted whole answers, the second with raw bytes that break off, stall or
 * stretch the protocol. Failures are compared by TransportError kind, and elapsed time shows what
 * really ended a send. Many tests send more than once on the same transport, because headers,
 * limits, failures and half-used connections of one exchange must not reach the next.
 */
#include "core/bot/asio_transport.hpp"
#include "core/bot/curl_transport.hpp"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/async/cancel_signal.hpp"
#include "core/async/deadline.hpp"
#include "core/store/log.hpp"
#include "support/loopback_server.hpp"
#include "support/raw_server.hpp"
#include "support/trusted_certificates.hpp"
#include "support/elapsed.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::Clock;
using test::msSince;
using test::LoopbackServer;
using test::ScriptedResponse;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Set for the address and thread sanitizers, where the out-of-memory test skips itself. The check
// is nested because __has_feature does not exist in each compiler, and a single condition using it
// would not parse there.
#define VELMORA_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// Every transport keeps the same contract: each test runs against each of them.
enum class Transport { curl, asio };

// The caller has to keep the loop alive longer than the transport, which runs on it.
std::unique_ptr<HTTPTransport> makeTransport(Transport kind, asio::io_context& ctx)
{
    if (kind == Transport::curl)
        return std::make_unique<CurlTransport>(ctx);
    return std::make_unique<AsioTransport>(ctx);
}

class HTTPTransportTest : public ::testing::TestWithParam<Transport> {
protected:
    // The leading :: reaches the free function; without it the name would find this method again.
    // Tests use this to get a second transport of the kind under test.
    std::unique_ptr<HTTPTransport> makeTransport(asio::io_context& loop) const { return ::makeTransport(GetParam(), loop); }

    // Blocks until the send is over and lets its exception through, so it suits tests that have
    // one request under way at a time.
    HTTPResponse send(HTTPRequest request) { return runBlocking(ctx, transport.send(std::move(request))); }

    // The failure of a send, or a test failure when it succeeds.
    std::exception_ptr failureOf(HTTPRequest request)
    {
        try {
            send(std::move(request));
        } catch (...) {
            // The exception is kept as it is, whatever its type, because callers look at both its
            // kind and the name the log gives it.
            return std::current_exception();
        }
        ADD_FAILURE() << "the send succeeded";
        return nullptr;
    }

    // An exception of another type is not caught here, so it leaves the function and fails the
    // test by itself.
    static TransportError::Kind kindOf(const std::exception_ptr& e)
    {
        try {
            std::rethrow_exception(e);
        } catch (const TransportError& error) {
            return error.kind();
        }
    }

    asio::io_context ctx;
    LoopbackServer server;
    std::unique_ptr<HTTPTransport> transportBox = makeTransport(ctx); // goes before the loop it runs on
    HTTPTransport& transport = *transportBox;
};

} // namespace

// Gives the two instances readable names, so a failing test ends in Curl or Asio and not in an
// index.
INSTANTIATE_TEST_SUITE_P(Each, HTTPTransportTest, ::testing::Values(Transport::curl, Transport::asio),
                         [](const auto& info) { return info.param == Transport::curl ? "Curl" : "Asio"; });

TEST_P(HTTPTransportTest, HeadersAndBodyArriveExactlyAndTheAnswerComesBackWhole)
{
    // The route is given without the query, yet it answers the request below; the recorded target
    // keeps the query.
    server.route("POST", "/v0/sessions/s1/messages",
                 ScriptedResponse{201, {{"X-Reply", "yes, indeed"}, {"Content-Type", "application/json"}}, "{\"ok\":true}"});
    HTTPRequest request;
    request.url = server.url("/v0/sessions/s1/messages?afterUpdatedSeq=-1");
    request.method = "POST";
    // The empty value is a case of its own: curl takes a name with nothing after the colon as an
    // order to leave that header out, so it needs another form to arrive as present and empty.
    request.headers = {{"authorization", "Bearer k-123"},
                       {"content-type", "application/json"},
                       {"x-cursor-client-type", "agent-serve"},
                       {"x-empty", ""}};
    request.body = std::string("{\"text\":\"h\xC3\xA9\"}");
    request.timeoutMs = std::numeric_limits<std::int64_t>::max(); // practically never, not at once

    const HTTPResponse response = send(request);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "{\"ok\":true}");
    // Both lookups use a different case from the one the server sent, as header names are compared
    // without regard to case.
    EXPECT_EQ(findHeader(response.headers, "x-reply"), "yes, indeed");
    EXPECT_EQ(findHeader(response.headers, "CONTENT-TYPE"), "application/json");

    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    const auto& r = received[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/v0/sessions/s1/messages?afterUpdatedSeq=-1");
    EXPECT_EQ(r.header("authorization"), "Bearer k-123");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_EQ(r.header("x-cursor-client-type"), "agent-serve");
    EXPECT_EQ(r.header("x-empty"), "");
    EXPECT_EQ(r.header("expect"), std::nullopt);
    EXPECT_EQ(r.body, *request.body);
}

TEST_P(HTTPTransportTest, EachMethodArrivesWithItsBody)
{
    struct Case {
        const char* method;
        std::optional<std::string> body;
    };
    const Case cases[] = {
        {"GET", std::nullopt}, {"POST", std::string("{}")}, {"POST", std::nullopt},
        {"PUT", std::string("x=1")}, {"DELETE", std::nullopt}, {"PATCH", std::string("p")},
        {"HEAD", std::nullopt},
    };
    // The route is set again for each method, and the last recorded request is the one just sent
    // because each send is finished before the next begins.
    for (const auto& c : cases) {
        server.route(c.method, "/m", ScriptedResponse{200, {}, "fine"});
        HTTPRequest request{server.url("/m"), c.method, {}, c.body, 5000};
        const HTTPResponse response = send(request);
        // An answer to HEAD announces the length a GET would have, 4 for "fine", but has no body.
        // A transport that waited for those four bytes would run into the time limit.
        EXPECT_EQ(response.body, c.method == std::string("HEAD") ? "" : "fine") << c.method;
        EXPECT_EQ(findHeader(response.headers, "content-length"), "4") << c.method;
        const auto r = server.requests().back();
        EXPECT_EQ(r.method, c.method);
        // On the server's side an absent body and an empty one look the same.
        EXPECT_EQ(r.body, c.body.value_or(""));
        // curl labels no body as a form on its own.
        EXPECT_EQ(r.header("content-type"), std::nullopt) << c.method;
    }
}

TEST_P(HTTPTransportTest, StatusIsNotJudgedExceptRedirects)
{
    // Error statuses come back as ordinary responses, and what they mean is left to the caller. A
    // 204 has no body by the rules of HTTP, so none is scripted for it.
    for (const int status : {204, 400, 401, 404, 429, 500, 503}) {
        server.route("GET", "/s", ScriptedResponse{status, {}, status == 204 ? "" : "body"});
        const HTTPResponse response = send({server.url("/s"), "GET", {}, std::nullopt, 5000});
        EXPECT_EQ(response.status, status);
    }
}

TEST_P(HTTPTransportTest, FourKilobyteBodyIsAnsweredWithoutExpectStall)
{
    server.route("POST", "/big", ScriptedResponse{200, {}, "got it"});
    const std::string body(4096, 'q');
    const auto start = Clock::now();
    const HTTPResponse response = send({server.url("/big"), "POST", {{"content-type", "text/plain"}}, body, 5000});
    // With "Expect: 100-continue" curl would wait up to a second for a 100 that this server never sends.
    EXPECT_LT(msSince(start), 500);
    EXPECT_EQ(response.body, "got it");
    const auto r = server.requests().back();
    EXPECT_EQ(r.header("expect"), std::nullopt);
    EXPECT_EQ(r.body, body);
}

// More than a socket takes in one write: the rest follows as the peer reads.
TEST_P(HTTPTransportTest, ABodyLargerThanOneWriteArrivesWhole)
{
    server.route("POST", "/big", ScriptedResponse{200, {}, "got it"});
    std::string body(8 * 1024 * 1024, 'b');
    // Puts marks into the otherwise uniform body. The step of 4093 is prime and does not line up
    // with usual buffer sizes, so a lost, repeated or swapped piece changes the pattern.
    for (std::size_t i = 0; i < body.size(); i += 4093)
        body[i] = static_cast<char>('a' + i % 26);
    const HTTPResponse response = send({server.url("/big"), "POST", {{"content-type", "text/plain"}}, body, 20000});
    EXPECT_EQ(response.body, "got it");
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 8 MB.
    EXPECT_TRUE(server.requests().back().body == body);
}

TEST_P(HTTPTransportTest, RedirectIsRefusedAndNotFollowed)
{
    // The target exists and answers 200, so following a redirect would look like a success and be
    // noticed.
    server.route("GET", "/elsewhere", ScriptedResponse{200, {}, "followed"});
    for (const int status : {301, 302, 307, 308}) {
        server.route("GET", "/moved", ScriptedResponse{status, {{"Location", server.url("/elsewhere")}}, ""});
        const auto error = failureOf({server.url("/moved"), "GET", {}, std::nullopt, 5000});
        EXPECT_EQ(kindOf(error), TransportError::Kind::redirect) << status;
        // The log name is the general one; only the kind tells a redirect from other failures.
        EXPECT_EQ(Log::errorName(error), "other");
    }
    for (const auto& r : server.requests())
        EXPECT_EQ(r.path(), "/moved");
}

TEST_P(HTTPTransportTest, SlowServerHitsTheTimeLimit)
{
    // The answer is held back for 3000 ms, far beyond the limit of 150 ms used below.
    server.route("GET", "/slow", ScriptedResponse{200, {}, "late", 3000ms});
    const auto start = Clock::now();
    const auto error = failureOf({server.url("/slow"), "GET", {}, std::nullopt, 150});
    const double elapsed = msSince(start);
    EXPECT_EQ(kindOf(error), TransportError::Kind::timeout);
    EXPECT_EQ(Log::errorName(error), "TimeoutError");
    // The lower bound catches a limit that fires too early, with 10 ms of slack for timer
    // rounding.
    EXPECT_GE(elapsed, 140);
    EXPECT_LT(elapsed, 1000);

    // Zero means that the time is already up. In curl's own option zero means no limit, so the
    // value cannot simply be handed on.
    EXPECT_EQ(Log::errorName(failureOf({server.url("/slow"), "GET", {}, std::nullopt, 0})), "TimeoutError");
}

TEST_P(HTTPTransportTest, ClosedConnectionAndNonHTTPAnswerAreNetworkFailures)
{
    server.route("GET", "/drop", ScriptedResponse{200, {}, "", 0ms, true});
    auto error = failureOf({server.url("/drop"), "GET", {}, std::nullopt, 5000});
    EXPECT_EQ(kindOf(error), TransportError::Kind::network);
    EXPECT_EQ(Log::errorName(error), "other");

    // A peer that speaks something other than HTTP.
    asio::io_context rawCtx;
    // Port 0 lets the system choose a free port, which is read back for the URL.
    asio::ip::tcp::acceptor raw(rawCtx, {asio::ip::make_address("127.0.0.1"), 0});
    const auto rawPort = raw.local_endpoint().port();
    // Takes one connection, writes a line that is not a status line and shuts the socket down. It
    // runs on its own thread because accept() blocks while the test's loop does the sending.
    std::thread peer([&] {
        auto socket = raw.accept();
        asio::write(socket, asio::buffer(std::string("hello there\r\n")));
        asio::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    });
    error = failureOf({"http://127.0.0.1:" + std::to_string(rawPort) + "/", "GET", {}, std::nullopt, 5000});
    // The thread uses the acceptor, so it has to be finished before the acceptor is closed further
    // down.
    peer.join();
    EXPECT_EQ(kindOf(error), TransportError::Kind::network);

    // Nobody listens on a port that was just closed.
    raw.close();
    error = failureOf({"http://127.0.0.1:" + std::to_string(rawPort) + "/", "GET", {}, std::nullopt, 5000});
    EXPECT_EQ(kindOf(error), TransportError::Kind::network);
    EXPECT_EQ(Log::errorName(error), "other");
}

TEST_P(HTTPTransportTest, UnsafeRequestsAreRefusedBeforeSending)
{
    const std::string url = server.url("/x");
    // A CR, an LF or a NUL inside a value could end the header early for some reader, so each is
    // refused on its own and not only the pair. Header names and methods must be plain tokens: no
    // blank, no line break, and for names not empty. The last three rows have a scheme other than
    // HTTP or none at all.
    const HTTPRequest cases[] = {
        {url, "GET", {{"x-a", "one\r\nx-injected: two"}}, std::nullopt, 5000},
        {url, "GET", {{"x-a", "one\ntwo"}}, std::nullopt, 5000},
        {url, "GET", {{"x-a", "one\rtwo"}}, std::nullopt, 5000},
        {url, "GET", {{"x-a", std::string("one\0two", 7)}}, std::nullopt, 5000},
        {url, "GET", {{"x a", "v"}}, std::nullopt, 5000},
        {url, "GET", {{"", "v"}}, std::nullopt, 5000},
        {url, "GE T", {}, std::nullopt, 5000},
        {url, "GET\r\n", {}, std::nullopt, 5000},
        {"ftp://127.0.0.1/x", "GET", {}, std::nullopt, 5000},
        {"file:///etc/passwd", "GET", {}, std::nullopt, 5000},
        {"127.0.0.1/x", "GET", {}, std::nullopt, 5000},
    };
    for (const auto& request : cases) {
        const auto error = failureOf(request);
        EXPECT_EQ(kindOf(error), TransportError::Kind::refused) << request.url << " " << request.method;
        // The refusal never repeats the value (it may be a secret).
        try {
            std::rethrow_exception(error);
        } catch (const TransportError& e) {
            // "one" occurs in each of the bad values above, so finding it would mean that the
            // message quotes the header.
            EXPECT_EQ(std::string(e.what()).find("one"), std::string::npos) << e.what();
        }
    }
    // Refusal comes before any sending: not one of the rows reached the server.
    EXPECT_EQ(server.requestCount(), 0u);
}

// Three ways to give up on a send whose server takes five seconds; each must end it at once and
// leave nothing behind in the loop.
TEST_P(HTTPTransportTest, CancellingMidTransferReturnsAtOnce)
{
    server.route("GET", "/hang", ScriptedResponse{200, {}, "never", 5000ms});
    // The 20 s limit and the 5 s answer are both far away, so only giving up can end these sends
    // quickly.
    const HTTPRequest request{server.url("/hang"), "GET", {}, std::nullopt, 20000};

    struct Outcome {
        std::exception_ptr error;
        // Stays at -1 if the handler does not run, which then fails the lower bound below.
        double returnedAfter = -1;
    };

    // The caller's own cancellation.
    {
        asio::cancellation_signal cancel;
        Outcome out;
        const auto start = Clock::now();
        asio::co_spawn(ctx, transport.send(request),
                       asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, HTTPResponse) {
                           out = {e, msSince(start)};
                       }));
        asio::steady_timer poke(ctx, 100ms);
        poke.async_wait([&](const asio::error_code&) { cancel.emit(asio::cancellation_type::terminal); });
        // A loop that has run out of work is stopped, and run() would return at once without this.
        ctx.restart();
        ctx.run();
        EXPECT_EQ(Log::errorName(out.error), "AbortError");
        EXPECT_GE(out.returnedAfter, 99);
        EXPECT_LT(out.returnedAfter, 300); // typically within a millisecond of the cancel

        // run() comes back only when the loop has no work left, so this also covers sockets and
        // timers the cancelled send might leave behind.
        EXPECT_LT(msSince(start), 1000) << "the transfer kept the loop busy";
    }

    // A CancelSignal fired from another thread, bridged to the send's cancellation slot.
    {
        CancelSignal signal;
        asio::cancellation_signal cancel;
        // The callback runs on the thread that cancels, and a cancellation_signal may not be used
        // from two threads at once. Posting moves the emit onto the loop's own thread.
        signal.onCancel([&] { asio::post(ctx, [&] { cancel.emit(asio::cancellation_type::terminal); }); });
        Outcome out;
        const auto start = Clock::now();
        asio::co_spawn(ctx, transport.send(request),
                       asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, HTTPResponse) {
                           out = {e, msSince(start)};
                       }));
        std::thread other([&] {
            // The case above already made request 1, so waiting for 2 means that this send has
            // reached the server. The short sleep gives it time to settle into waiting for the
            // answer.
            server.waitForRequests(2, 2000ms);
            std::this_thread::sleep_for(20ms);
            signal.cancel();
        });
        ctx.restart();
        ctx.run();
        // Joined before signal and cancel go out of scope, because the thread and the posted work
        // refer to them.
        other.join();
        EXPECT_EQ(Log::errorName(out.error), "AbortError");
        EXPECT_LT(out.returnedAfter, 1000);
    }

    // A deadline.
    {
        const auto start = Clock::now();
        // The caller sees the deadline's own exception and not the abort it causes inside the
        // send.
        EXPECT_THROW(runBlocking(ctx, Deadline::run(100, transport.send(request))), Deadline::Expired);
        EXPECT_LT(msSince(start), 1000) << "the transfer kept the loop busy";
    }
    // Three requests arrived, so each of the three sends was given up in mid-transfer and not
    // before it started.
    EXPECT_EQ(server.requestCount(), 3u);

    // The transport carries on afterwards.
    server.route("GET", "/ok", ScriptedResponse{200, {}, "ok"});
    EXPECT_EQ(send({server.url("/ok"), "GET", {}, std::nullopt, 5000}).body, "ok");
}

TEST_P(HTTPTransportTest, HundredConcurrentCallsAllComplete)
{
    // Answering with the request's own target lets the test notice if two answers are swapped
    // between callers.
    server.route("GET", "/echo", [](const test::ReceivedRequest& r) {
        return ScriptedResponse{200, {}, r.target, 20ms};
    });
    constexpr int count = 100;
    std::vector<std::string> bodies(count);
    int failures = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string target = "/echo?n=" + std::to_string(i);
        // Nothing runs until ctx.run() below, so the hundred sends start together. The handlers
        // run on that one thread, which is why the counter and the vector need no lock; i is
        // captured by value because the loop goes on changing it.
        asio::co_spawn(ctx, transport.send({server.url(target), "GET", {}, std::nullopt, 10000}),
                       [&, i](std::exception_ptr e, HTTPResponse response) {
                           if (e)
                               ++failures;
                           else
                               bodies[i] = response.body;
                       });
    }
    ctx.run();
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(bodies[i], "/echo?n=" + std::to_string(i));
    // Concurrent, not one after the other (that would take 100 x 20 ms).
    EXPECT_LT(msSince(start), 1500);
}

TEST_P(HTTPTransportTest, TheCallersBodyLimitHoldsToTheByte)
{
    server.route("GET", "/k", ScriptedResponse{200, {}, std::string(1000, 'k')});
    HTTPRequest request{server.url("/k"), "GET", {}, std::nullopt, 5000};
    request.maxBodyBytes = 1000;
    EXPECT_EQ(send(request).body.size(), 1000u);
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999.
    request.maxBodyBytes = 999;
    const auto error = failureOf(request);
    EXPECT_EQ(kindOf(error), TransportError::Kind::tooLarge);
    EXPECT_EQ(Log::errorName(error), "other");
    // The connection was given up with the transfer; the next send is served as usual.
    request.maxBodyBytes = 1000;
    EXPECT_EQ(send(request).status, 200);
}

TEST_P(HTTPTransportTest, AnErrorStatusBodyIsCutShortAndNotWaitedFor)
{
    ScriptedResponse endless{503, {}, ""};
    // Gives another 16 KB each time it is asked and has no end, so only the client can finish the
    // exchange.
    endless.chunks = [] { return std::optional<std::string>(std::string(16 * 1024, 'e')); };
    server.route("GET", "/down", endless);
    const auto start = Clock::now();
    const HTTPResponse response = send({server.url("/down"), "GET", {}, std::nullopt, 5000});
    EXPECT_LT(msSince(start), 2000);
    EXPECT_EQ(response.status, 503);
    // An error answer over the kept size is not a tooLarge failure: its first errorBodyBytes bytes
    // come back with the status, and the rest is not read.
    EXPECT_EQ(response.body, std::string(HTTPRequest::errorBodyBytes, 'e'));
}

TEST_P(HTTPTransportTest, MemoryRunningOutInACallbackFailsTheSendNotTheProcess)
{
#ifdef VELMORA_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator reports running out of memory itself";
#else
    // The child runs the test afresh (its own server thread) rather than forking this threaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LoopbackServer server;
    ScriptedResponse endless{200, {}, ""};
    endless.chunks = [] { return std::optional<std::string>(std::string(256 * 1024, 'm')); };
    server.route("GET", "/flood", endless);
    server.route("GET", "/small", ScriptedResponse{200, {}, "still here"});
    // In a child process: the address space is capped a little above what it uses, so the body's
    // growth (no limit asked) runs out of memory inside curl's write callback.
    auto child = [&] {
        alarm(30); // a child left hanging dies rather than stalling the test
        asio::io_context ctx;
        const auto box = makeTransport(ctx);
        HTTPTransport& transport = *box;
        HTTPRequest flood{server.url("/flood"), "GET", {}, std::nullopt, 20000};
        // With the body limit out of the way, memory is the only thing that can stop the transfer.
        flood.maxBodyBytes = std::numeric_limits<std::size_t>::max();
        // A first exchange sets up what the transfer needs (connection, threads) before the cap.
        runBlocking(ctx, transport.send({server.url("/small"), "GET", {}, std::nullopt, 5000}));
        // Reads the present limits first, so that only the soft one changes and the hard one is
        // written back as it was.
        rlimit cap{};
        getrlimit(RLIMIT_AS, &cap);
        std::ifstream status("/proc/self/status");
        // The kernel gives the size in kB after the seven characters "VmSize:". With 100000 kB in
        // use the cap becomes 102400000 + 268435456 = 370835456 bytes, which leaves 256 MB for the
        // body to grow into.
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:"))
                cap.rlim_cur = std::stoull(line.substr(7)) * 1024 + 256 * 1024 * 1024;
        setrlimit(RLIMIT_AS, &cap);
        // The exit code tells the outcomes apart: 0 is the expected one, 2 means that the flood
        // ended without an exception, 3 that something other than bad_alloc came out, and 4 that
        // the send after it was not answered properly.
        int code = 2;
        try {
            runBlocking(ctx, transport.send(flood));
        } catch (const std::bad_alloc&) {
            // The failure has to reach the awaiting caller as bad_alloc itself and not as a
            // TransportError.
            code = 0;
        } catch (...) {
            code = 3;
        }
        // The transport is whole after it: the next send on the same loop is answered.
        if (code == 0 && runBlocking(ctx, transport.send({server.url("/small"), "GET", {}, std::nullopt, 5000})).body != "still here")
            code = 4;
        // Ends the child without destructors or exit handlers, so tearing down under the memory
        // cap cannot change the code.
        std::_Exit(code);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_P(HTTPTransportTest, AnIdleTransportLeavesNothingPendingOnItsLoop)
{
    // A large answer makes curl set and move its timer many times; once the answer is in, nothing
    // may keep the loop waiting for the time limit (a loop run to its end would stall that long).
    const std::string piece(256 * 1024, 'b');
    // 64 pieces of 256 KB make a body of 16 MB.
    ScriptedResponse large{200, {{"Content-Length", std::to_string(64 * piece.size())}}, ""};
    server.routePrefix("GET", "/large", [&](const test::ReceivedRequest&) {
        ScriptedResponse r = large;
        // The lambda is made anew for each request, so the countdown starts at 64 in each round.
        // The piece is held by reference and outlives the rounds.
        r.chunks = [&piece, left = 64]() mutable -> std::optional<std::string> {
            return left-- > 0 ? std::optional<std::string>(piece) : std::nullopt;
        };
        return r;
    });
    for (int round = 0; round < 8; ++round) {
        HTTPRequest request{server.url("/large"), "GET", {}, std::nullopt, 30000};
        // Set to exactly the body's size, which the inclusive limit lets through.
        request.maxBodyBytes = 64 * piece.size();
        const auto start = Clock::now();
        EXPECT_EQ(send(request).body.size(), 64 * piece.size());
        // The request allows 30 s, so a timer left over from it would keep the loop busy far past
        // these 10 s.
        EXPECT_LT(msSince(start), 10000) << "round " << round;
    }
}

// Sends reuse curl's handles: a request must arrive exactly as it does from a transport that never
// sent anything, whatever the request before it asked for.
TEST_P(HTTPTransportTest, ARequestArrivesAsItWouldAloneWhateverWentBefore)
{
    // One prefix route per method answers any path, so only the recorded requests can differ.
    for (const char* method : {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD"})
        server.routePrefix(method, "/", [](const test::ReceivedRequest&) { return ScriptedResponse{200, {}, "fine"}; });
    const std::string big(4096, 'q');
    struct Case {
        const char* name;
        HTTPRequest before;
        HTTPRequest then;
    };
    // Each first request sets something the second does not want: a method name of its own, extra
    // headers, the no-body mode of HEAD, or a body with its length.
    const Case cases[] = {
        {"a custom method with headers and a body, then a bare GET",
         {server.url("/a?x=1"), "PUT", {{"x-a", "1"}, {"content-type", "text/plain"}, {"x-empty", ""}}, "put-body", 5000},
         {server.url("/b"), "GET", {}, std::nullopt, 5000}},
        {"HEAD, then GET", {server.url("/a"), "HEAD", {}, std::nullopt, 5000}, {server.url("/b"), "GET", {}, std::nullopt, 5000}},
        {"a large POST, then a POST without body",
         {server.url("/a"), "POST", {{"content-type", "application/json"}}, big, 5000},
         {server.url("/b"), "POST", {}, std::nullopt, 5000}},
        {"POST, then DELETE", {server.url("/a"), "POST", {}, "x", 5000}, {server.url("/b"), "DELETE", {}, std::nullopt, 5000}},
        {"PATCH, then POST with another body",
         {server.url("/a"), "PATCH", {{"x-b", "2"}}, big, 5000},
         {server.url("/b"), "POST", {{"authorization", "Bearer k"}}, "{}", 5000}},
    };
    for (const auto& c : cases) {
        // The second request alone, on a transport of its own.
        test::ReceivedRequest alone;
        {
            // The transport is new in each row, so its request shows what a send looks like with
            // nothing before it.
            const auto fresh = makeTransport(ctx);
            runBlocking(ctx, fresh->send(c.then));
            // Sends block, so the last recorded request is the one just made.
            alone = server.requests().back();
        }
        send(c.before);
        const HTTPResponse response = send(c.then);
        EXPECT_EQ(response.body, c.then.method == std::string("HEAD") ? "" : "fine") << c.name;
        const auto after = server.requests().back();
        EXPECT_EQ(after.method, alone.method) << c.name;
        EXPECT_EQ(after.target, alone.target) << c.name;
        // The full set of headers is compared, so one left behind by the first request shows up,
        // and so does one that went missing.
        EXPECT_EQ(after.headers, alone.headers) << c.name;
        EXPECT_EQ(after.body, alone.body) << c.name;
    }
}

// Neither the limits nor the fate of one exchange pass to the next.
TEST_P(HTTPTransportTest, LimitsAndFailuresStayWithTheirOwnRequest)
{
    const std::string large(100 * 1024, 'k');
    server.route("GET", "/large", ScriptedResponse{200, {{"X-Old", "1"}}, large});
    // Answers after 300 ms, which lies between the two limits of 100 and 5000 ms used with it
    // below.
    server.route("GET", "/late", ScriptedResponse{200, {}, "late", 300ms});
    ScriptedResponse endless{503, {}, ""};
    endless.chunks = [] { return std::optional<std::string>(std::string(16 * 1024, 'e')); };
    server.route("GET", "/down", endless);
    server.route("GET", "/small", ScriptedResponse{200, {}, "small"});

    HTTPRequest limited{server.url("/large"), "GET", {}, std::nullopt, 5000};
    // Only this request carries the limit of 10 bytes. The next one asks for the same 102400 bytes
    // with the default limit and has to get them whole.
    limited.maxBodyBytes = 10;
    EXPECT_EQ(kindOf(failureOf(limited)), TransportError::Kind::tooLarge);
    EXPECT_EQ(send({server.url("/large"), "GET", {}, std::nullopt, 5000}).body, large);

    // An error answer cut short, then a success larger than what is kept of an error.
    EXPECT_EQ(send({server.url("/down"), "GET", {}, std::nullopt, 5000}).body.size(), HTTPRequest::errorBodyBytes);
    EXPECT_EQ(send({server.url("/large"), "GET", {}, std::nullopt, 5000}).body, large);

    EXPECT_EQ(kindOf(failureOf({server.url("/late"), "GET", {}, std::nullopt, 100})), TransportError::Kind::timeout);
    EXPECT_EQ(send({server.url("/late"), "GET", {}, std::nullopt, 5000}).body, "late");

    // The headers of an earlier answer are not the next one's.
    const HTTPResponse small = send({server.url("/small"), "GET", {}, std::nullopt, 5000});
    EXPECT_EQ(findHeader(small.headers, "x-old"), std::nullopt);
    EXPECT_EQ(small.body, "small");
}

// ---- servers that misbehave, from a raw socket ----

namespace {

using test::answerAll;
using test::okAnswer;
using test::RawPeer;
using test::RawServer;

// Sends `bytes` forever (until the client goes) after the request.
RawServer::Script endless(std::string head, std::string bytes)
{
    // The script owns both texts because it outlives this call. write() turns false when the
    // client has gone, which ends the loop and lets the server finish.
    return [head = std::move(head), bytes = std::move(bytes)](RawPeer& peer) {
        peer.readRequest();
        if (peer.write(head))
            while (peer.write(bytes)) {
            }
    };
}

// Sends `head`, then one byte every 20 ms (at most 500 of them) while the client stays.
RawServer::Script trickle(std::string head)
{
    return [head = std::move(head)](RawPeer& peer) {
        peer.readRequest();
        if (!peer.write(head))
            return;
        // 500 bytes at 20 ms each bound the script to about ten seconds, even if the client stays.
        for (int i = 0; i < 500 && peer.write("x"); ++i)
            std::this_thread::sleep_for(20ms);
    };
}

// Sends `head` and then waits for the client to go.
RawServer::Script stall(std::string head)
{
    return [head = std::move(head)](RawPeer& peer) {
        peer.readRequest();
        peer.write(head);
        // Waits on a second read so that the connection stays open; returning from the script
        // would close it and turn the stall into a broken answer.
        peer.readRequest();
    };
}

} // namespace

TEST_P(HTTPTransportTest, MisbehavingServersEndInTheirKindOfFailure)
{
    using K = TransportError::Kind;
    // Chunk sizes are written in hex: 4000 is 16384, the length of the data that follows.
    const std::string chunk = "4000\r\n" + std::string(0x4000, 'c') + "\r\n";
    struct Case {
        const char* name;
        RawServer::Script script;
        std::int64_t timeoutMs;
        K kind;
    };
    // The trickling rows send a byte every 20 ms, so a limit on silence alone would not fire; the
    // limit has to cover the whole exchange. The endless header is a network failure and not
    // tooLarge, because the body limit counts only the body.
    const Case cases[] = {
        {"a body without end, of a huge announced length",
         endless("HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\n", std::string(16384, 'x')), 5000, K::tooLarge},
        {"a chunked body without end", endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", chunk), 5000, K::tooLarge},
        {"a body without end that runs until the connection closes", endless("HTTP/1.1 200 OK\r\n\r\n", std::string(16384, 'x')),
         5000, K::tooLarge},
        {"a body that never comes", stall("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"), 300, K::timeout},
        {"a body trickling past the time limit", trickle("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"), 300, K::timeout},
        {"a header trickling past the time limit", trickle("HTTP/1.1 200 OK\r\nX-Slow: "), 300, K::timeout},
        {"a header without end", endless("HTTP/1.1 200 OK\r\n", "X-More: " + std::string(1000, 'h') + "\r\n"), 5000, K::network},
        {"a reset before the status line",
         [](RawPeer& peer) {
             peer.readRequest();
             peer.reset();
         },
         5000, K::network},
        {"a reset in the middle of the body",
         [](RawPeer& peer) {
             peer.readRequest();
             peer.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
             std::this_thread::sleep_for(50ms);
             peer.reset();
         },
         5000, K::network},
        {"a close in the middle of the body",
         [](RawPeer& peer) {
             peer.readRequest();
             peer.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
         },
         5000, K::network},
        {"a close in the middle of a chunked body",
         [](RawPeer& peer) {
             peer.readRequest();
             peer.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab");
         },
         5000, K::network},
        {"a close before any answer", [](RawPeer& peer) { peer.readRequest(); }, 5000, K::network},
    };
    for (const auto& c : cases) {
        RawServer server(c.script);
        HTTPRequest request{server.url("/r"), "GET", {}, std::nullopt, c.timeoutMs};
        // 64 KB is small enough for the endless bodies to pass it almost at once.
        request.maxBodyBytes = 64 * 1024;
        const auto start = Clock::now();
        const auto error = failureOf(request);
        const double elapsed = msSince(start);
        EXPECT_EQ(kindOf(error), c.kind) << c.name;
        if (c.kind == TransportError::Kind::timeout)
            EXPECT_GE(elapsed, c.timeoutMs - 10) << c.name;
        // A timeout may come up to 700 ms late, so at 300 ms it has to be over within 1000. The
        // other rows must end within 2000 ms, well before their limit of 5000, which shows that
        // the fault itself was noticed.
        EXPECT_LT(elapsed, c.kind == TransportError::Kind::timeout ? c.timeoutMs + 700 : 2000) << c.name;
    }
}

TEST_P(HTTPTransportTest, UnusualButValidAnswersAreReadWhole)
{
    struct Case {
        const char* name;
        std::string answer; // sent, then the connection closes
        const char* body;
    };
    // The interim 100 is skipped, and status and headers come from the answer after it. In the
    // chunked row "2;x=y" brings "ok" and "3" brings "!!!", which join to "ok!!!"; the extension
    // and the trailer are not part of the body. Without a length or chunks, the close marks the
    // end of the body.
    const Case cases[] = {
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-Final: 1\r\nContent-Length: 2\r\n\r\nok", "ok"},
        {"a body until the connection closes", "HTTP/1.1 200 OK\r\nX-Final: 1\r\n\r\nuntil the end", "until the end"},
        {"an HTTP/1.0 answer", "HTTP/1.0 200 OK\r\nX-Final: 1\r\n\r\nold style", "old style"},
        {"chunks with extensions and a trailer",
         "HTTP/1.1 200 OK\r\nX-Final: 1\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\nok\r\n3\r\n!!!\r\n0\r\nX-Trailer: t\r\n\r\n", "ok!!!"},
        {"a header value padded with blanks", "HTTP/1.1 200 OK\r\nX-Final:  \t1 \t\r\nContent-Length: 4\r\n\r\nokay", "okay"},
    };
    for (const auto& c : cases) {
        RawServer server([&](RawPeer& peer) {
            peer.readRequest();
            peer.write(c.answer);
        });
        const HTTPResponse response = send({server.url("/r"), "GET", {}, std::nullopt, 5000});
        EXPECT_EQ(response.status, 200) << c.name;
        EXPECT_EQ(response.body, c.body) << c.name;
        // Blanks and tabs around a value are cut off, so the padded row gives "1" as well.
        EXPECT_EQ(findHeader(response.headers, "x-final"), "1") << c.name;
        EXPECT_EQ(findHeader(response.headers, "content-type"), std::nullopt) << c.name;
    }
}

TEST_P(HTTPTransportTest, AKeptConnectionCarriesTheSameBytesAsANewOne)
{
    RawServer server(answerAll);
    const HTTPRequest request{server.url("/v0/s/1/messages?after=-1"), "POST",
                              {{"authorization", "Bearer k-1"}, {"content-type", "application/json"}}, "{\"text\":\"hi\"}", 5000};
    EXPECT_EQ(send(request).body, "ok");
    EXPECT_EQ(send(request).body, "ok");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // One connection for two requests proves reuse; without this check the comparison of bytes
    // could pass on two new connections.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(seen[1].connection, seen[0].connection);
    // Compares the requests as raw bytes, so a header that is added, dropped or moved on a kept
    // connection would show.
    EXPECT_EQ(seen[1].bytes, seen[0].bytes);
}

// A server may close a kept connection at any time; a request that finds it closed before any answer
// came is sent again on a new connection, once.
TEST_P(HTTPTransportTest, AServerClosingAKeptConnectionFailsNoRequest)
{
    struct Case {
        const char* name;
        // What the first connection does with the second request (the first is answered).
        std::function<void(RawPeer&)> second;
    };
    // With no function for the second request the script returns right after its first answer, and
    // that closes the connection.
    const Case cases[] = {
        {"closed while idle", nullptr},
        {"closed as the next request arrives", [](RawPeer& peer) { peer.readRequest(); }},
        {"reset as the next request arrives",
         [](RawPeer& peer) {
             peer.readRequest();
             peer.reset();
         }},
    };
    for (const auto& c : cases) {
        RawServer server([&](RawPeer& peer) {
            // Connections are counted from 1. The first one plays the row's part, and a later one
            // answers normally, so a request sent again succeeds.
            if (peer.connection() > 1)
                return answerAll(peer);
            if (peer.readRequest() && peer.write(okAnswer) && c.second)
                c.second(peer);
        });
        const HTTPRequest request{server.url("/r"), "GET", {}, std::nullopt, 5000};
        EXPECT_EQ(send(request).body, "ok") << c.name;
        if (!c.second)
            std::this_thread::sleep_for(50ms); // the close arrives while the connection is idle
        EXPECT_EQ(send(request).body, "ok") << c.name;
        // Exactly two: the first connection and one replacement, so the request was repeated once
        // and not more.
        EXPECT_EQ(server.connections(), 2) << c.name;
    }

    // A new connection that fails the same way is not tried again.
    RawServer server([&](RawPeer& peer) {
        // The first connection answers once, then reads the next request and closes. The second
        // connection reads the repeated request and closes too, so the send fails after one retry,
        // and a count of 3 would mean another try.
        if (peer.connection() == 1 && peer.readRequest())
            peer.write(okAnswer);
        peer.readRequest();
    });
    const HTTPRequest request{server.url("/r"), "GET", {}, std::nullopt, 5000};
    EXPECT_EQ(send(request).body, "ok");
    EXPECT_EQ(kindOf(failureOf(request)), TransportError::Kind::network);
    EXPECT_EQ(server.connections(), 2);
}

// An exchange given up half-way leaves its connection in an unknown state: the next request comes
// on a new one.
TEST_P(HTTPTransportTest, AConnectionLeftMidExchangeIsNeverUsedAgain)
{
    struct Case {
        const char* name;
        std::int64_t timeoutMs;
        bool cancel;
        const char* answer; // to the first request, after which the server waits
    };
    // "only ten b" has ten bytes, the limit set below, so these bytes alone do not exceed it; the
    // text in the last row does.
    const Case cases[] = {
        {"cancelled while waiting for the answer", 5000, true, ""},
        {"cancelled in the middle of the body", 5000, true, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"},
        {"out of time in the middle of the body", 200, false, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"},
        {"stopped at the body limit", 5000, false, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nmore than ten bytes here"},
    };
    for (const auto& c : cases) {
        RawServer server([&](RawPeer& peer) {
            if (peer.connection() > 1)
                return answerAll(peer);
            // An empty answer writes nothing, which leaves the client waiting for the status line
            // in the first row.
            if (!peer.readRequest() || !peer.write(c.answer))
                return;
            // Were the connection used again, this would answer on it.
            answerAll(peer);
        });
        HTTPRequest first{server.url("/first"), "GET", {}, std::nullopt, c.timeoutMs};
        first.maxBodyBytes = 10;
        std::exception_ptr error;
        asio::cancellation_signal cancel;
        asio::co_spawn(ctx, transport.send(first), asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, HTTPResponse) {
                           error = e;
                       }));
        asio::steady_timer poke(ctx, 100ms);
        // Without this wait the timer gives the loop no work, so rows that do not cancel end by
        // their own limit and are not held up by it.
        if (c.cancel)
            poke.async_wait([&](const asio::error_code&) { cancel.emit(asio::cancellation_type::terminal); });
        ctx.restart();
        ctx.run();
        // The rows fail in different ways, and the kinds are checked in other tests; here it only
        // matters that the exchange was broken off.
        EXPECT_TRUE(error) << c.name;
        EXPECT_EQ(send({server.url("/second"), "GET", {}, std::nullopt, 5000}).body, "ok") << c.name;
        // The old connection would answer "ok" as well, so the body proves nothing about reuse.
        // Only the count shows that a new connection was opened.
        EXPECT_EQ(server.connections(), 2) << c.name;
    }
}

// Certificates are checked against the system's store and the host name: a server that fails either
// check never sees the request.
TEST_P(HTTPTransportTest, AnUntrustedOrMisnamedCertificateFailsBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        const char* names; // what the certificate is for
        bool selfSigned;
        const char* host; // in the URL
    };
    // The first row has a fitting name but no known signer; the other two have a signer and the
    // wrong name. A host given as an address has to match an address entry, so in the last row the
    // name localhost does not help.
    const Case cases[] = {
        {"self-signed", "DNS:localhost,IP:127.0.0.1", true, "127.0.0.1"},
        {"for another host name", "DNS:other.example,IP:127.0.0.2", false, "localhost"},
        {"for another address", "DNS:localhost,IP:127.0.0.2", false, "127.0.0.1"},
    };
    for (const auto& c : cases) {
        // The certificate's authority is trusted (where the transport reads the store this way), so
        // only the name can fail where the certificate is not self-signed.
        const test::TrustedCertificates trusted(c.names, c.selfSigned);
        RawServer server(answerAll, trusted.certificates.serverContext());
        // Made after the certificate store has been set up. The fixture's transport was built
        // before that, so it is not used here, and neither is failureOf, which sends through it.
        const auto fresh = makeTransport(ctx);
        std::exception_ptr error;
        try {
            runBlocking(ctx, fresh->send({server.url("/r", c.host), "GET", {}, std::nullopt, 5000}));
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_TRUE(error) << c.name << ": the send succeeded";
        EXPECT_EQ(kindOf(error), TransportError::Kind::network) << c.name;
        // The connection and part of the handshake may have happened, but no HTTP request was
        // read, so headers such as a key did not leave the client.
        EXPECT_TRUE(server.requests().empty()) << c.name;
    }
}
