/*
 * Runs CurlTransport against a loopback server and checks three things: what reaches the server,
 * what comes back to the caller, and which kind of error a failed send reports. A test scripts a
 * route, then send() drives the transport's coroutine to its end by running the fixture's
 * io_context on the test's own thread. One transport serves a whole test, so consecutive sends
 * also show whether something from one request leaks into the next. Tests that cancel a send or
 * start many at once spawn the coroutine themselves and run the loop by hand. Time bounds tell
 * apart outcomes that would otherwise look alike, such as a cancelled transfer and one that merely
 * finished.
 */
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
#include "support/elapsed.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::Clock;
using test::msSince;
using test::LoopbackServer;
using test::ScriptedResponse;

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Defined where the address or thread sanitizer stands in for malloc, and read by the memory test
// further down, which then skips itself. The feature check sits in an inner #if because a
// preprocessor without __has_feature could not parse it as part of the outer condition.
#define VELMORA_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// gtest builds a new fixture for each TEST_F, so routes, recorded requests and the transport's
// state start empty in every test. That is why tests may count requests in absolute numbers.
class CurlTransportTest : public ::testing::Test {
protected:
    // A failed send comes out of here as an exception, which is what failureOf() relies on.
    HTTPResponse send(HTTPRequest request) { return runBlocking(ctx, transport.send(std::move(request))); }

    // The failure of a send, or a test failure when it succeeds.
    std::exception_ptr failureOf(HTTPRequest request)
    {
        try {
            send(std::move(request));
        } catch (...) {
            // The exception_ptr keeps the exception alive after the handler ends, so one failure
            // can be checked twice: by kindOf() for its kind and by Log::errorName() for the name
            // it gets in the log.
            return std::current_exception();
        }
        ADD_FAILURE() << "the send succeeded";
        return nullptr;
    }

    // Catches TransportError alone. Another exception type leaves the function and gtest reports
    // the test as failed, so a wrong type cannot pass for a kind. The pointer must not be null,
    // since rethrowing a null exception_ptr is undefined.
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
    CurlTransport transport{ctx}; // goes before the loop it runs on
};

} // namespace

TEST_F(CurlTransportTest, HeadersAndBodyArriveExactlyAndTheAnswerComesBackWhole)
{
    server.route("POST", "/v0/sessions/s1/messages",
                 ScriptedResponse{201, {{"X-Reply", "yes, indeed"}, {"Content-Type", "application/json"}}, "{\"ok\":true}"});
    HTTPRequest request;
    // The route above is registered by path, while the request adds a query. The server still has
    // to match it, and the whole target, query included, is compared below.
    request.url = server.url("/v0/sessions/s1/messages?afterUpdatedSeq=-1");
    request.method = "POST";
    // The empty value is a case of its own: curl takes "Name:" with nothing after it as an order
    // to drop that header, and sends an empty one only when told in its "Name;" form.
    request.headers = {{"authorization", "Bearer k-123"},
                       {"content-type", "application/json"},
                       {"x-cursor-client-type", "agent-serve"},
                       {"x-empty", ""}};
    // The accented letter takes two bytes in UTF-8, so this body is 14 bytes but 13 characters
    // long. A length counted in characters would lose the closing brace.
    request.body = std::string("{\"text\":\"h\xC3\xA9\"}");
    // Turning this into a finer unit, or adding it to the current time, overflows unless it is
    // capped first. A wrapped result could lie in the past and end the send with a timeout.
    request.timeoutMs = std::numeric_limits<std::int64_t>::max(); // practically never, not at once

    const HTTPResponse response = send(request);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "{\"ok\":true}");
    // Both lookups spell the name in another case than the server did, because HTTP header names
    // do not depend on case.
    EXPECT_EQ(findHeader(response.headers, "x-reply"), "yes, indeed");
    EXPECT_EQ(findHeader(response.headers, "CONTENT-TYPE"), "application/json");

    const auto received = server.requests();
    // Asserted rather than expected, since received[0] is read next. Exactly one request also
    // shows that the send was not repeated.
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

TEST_F(CurlTransportTest, EachMethodArrivesWithItsBody)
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
    for (const auto& c : cases) {
        server.route(c.method, "/m", ScriptedResponse{200, {}, "fine"});
        HTTPRequest request{server.url("/m"), c.method, {}, c.body, 5000};
        const HTTPResponse response = send(request);
        // A HEAD answer has the headers of the full answer but no body: Content-Length says 4, the
        // length of "fine", while the body stays empty. A transport that sent HEAD as a mere
        // custom method name would sit waiting for those four bytes.
        EXPECT_EQ(response.body, c.method == std::string("HEAD") ? "" : "fine") << c.method;
        EXPECT_EQ(findHeader(response.headers, "content-length"), "4") << c.method;
        const auto r = server.requests().back();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.body, c.body.value_or(""));
        // curl labels no body as a form on its own.
        EXPECT_EQ(r.header("content-type"), std::nullopt) << c.method;
    }
}

TEST_F(CurlTransportTest, StatusIsNotJudgedExceptRedirects)
{
    // These statuses come back as ordinary responses, without an exception. The script for 204 has
    // an empty body because HTTP allows none with that status. Registering the same path again
    // replaces the earlier script, so one route serves the whole loop.
    for (const int status : {204, 400, 401, 404, 429, 500, 503}) {
        server.route("GET", "/s", ScriptedResponse{status, {}, status == 204 ? "" : "body"});
        const HTTPResponse response = send({server.url("/s"), "GET", {}, std::nullopt, 5000});
        EXPECT_EQ(response.status, status);
    }
}

TEST_F(CurlTransportTest, FourKilobyteBodyIsAnsweredWithoutExpectStall)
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

TEST_F(CurlTransportTest, RedirectIsRefusedAndNotFollowed)
{
    // The target would answer with 200, so a transport that followed the redirect would return
    // "followed" and leave a request for this path in the server's list, which the last loop
    // checks.
    server.route("GET", "/elsewhere", ScriptedResponse{200, {}, "followed"});
    for (const int status : {301, 302, 307, 308}) {
        server.route("GET", "/moved", ScriptedResponse{status, {{"Location", server.url("/elsewhere")}}, ""});
        const auto error = failureOf({server.url("/moved"), "GET", {}, std::nullopt, 5000});
        EXPECT_EQ(kindOf(error), TransportError::Kind::redirect) << status;
        EXPECT_EQ(Log::errorName(error), "other");
    }
    for (const auto& r : server.requests())
        EXPECT_EQ(r.path(), "/moved");
}

TEST_F(CurlTransportTest, SlowServerHitsTheTimeLimit)
{
    server.route("GET", "/slow", ScriptedResponse{200, {}, "late", 3000ms});
    const auto start = Clock::now();
    const auto error = failureOf({server.url("/slow"), "GET", {}, std::nullopt, 150});
    const double elapsed = msSince(start);
    EXPECT_EQ(kindOf(error), TransportError::Kind::timeout);
    EXPECT_EQ(Log::errorName(error), "TimeoutError");
    // The lower bound sits 10 ms under the 150 ms limit to allow for rounding between clocks. The
    // upper bound is far below the server's 3000 ms delay, so it was the limit that ended the send
    // and not the answer.
    EXPECT_GE(elapsed, 140);
    EXPECT_LT(elapsed, 1000);

    // A limit of zero means no time at all. Curl's own timeout option reads zero as no limit, so a
    // value passed straight through would bring back "late" after three seconds instead of an
    // error.
    EXPECT_EQ(Log::errorName(failureOf({server.url("/slow"), "GET", {}, std::nullopt, 0})), "TimeoutError");
}

TEST_F(CurlTransportTest, ClosedConnectionAndNonHTTPAnswerAreNetworkFailures)
{
    // The scripted 200 never arrives: the last field makes the server close the connection instead
    // of answering.
    server.route("GET", "/drop", ScriptedResponse{200, {}, "", 0ms, true});
    auto error = failureOf({server.url("/drop"), "GET", {}, std::nullopt, 5000});
    EXPECT_EQ(kindOf(error), TransportError::Kind::network);
    EXPECT_EQ(Log::errorName(error), "other");

    // A peer that speaks something other than HTTP.
    asio::io_context rawCtx;
    // Port 0 lets the system choose a free port, which is read back on the next line for use in
    // the URL.
    asio::ip::tcp::acceptor raw(rawCtx, {asio::ip::make_address("127.0.0.1"), 0});
    const auto rawPort = raw.local_endpoint().port();
    // accept() and write() block, and so does the send below, so the peer needs a thread of its
    // own.
    std::thread peer([&] {
        auto socket = raw.accept();
        // Without a status line this could be taken for a bare HTTP/0.9 answer. The send has to
        // fail rather than hand this text back as a body.
        asio::write(socket, asio::buffer(std::string("hello there\r\n")));
        // Curl may already have closed its end, and then shutdown fails. The throwing overload
        // would let an exception escape the thread, which ends the process.
        asio::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    });
    error = failureOf({"http://127.0.0.1:" + std::to_string(rawPort) + "/", "GET", {}, std::nullopt, 5000});
    // The thread uses the acceptor by reference, so it has to finish before the acceptor is
    // closed. The last send needs that closed port.
    peer.join();
    EXPECT_EQ(kindOf(error), TransportError::Kind::network);

    // Nobody listens on a port that was just closed.
    raw.close();
    error = failureOf({"http://127.0.0.1:" + std::to_string(rawPort) + "/", "GET", {}, std::nullopt, 5000});
    EXPECT_EQ(kindOf(error), TransportError::Kind::network);
    EXPECT_EQ(Log::errorName(error), "other");
}

TEST_F(CurlTransportTest, UnsafeRequestsAreRefusedBeforeSending)
{
    const std::string url = server.url("/x");
    // The cases come in four groups: a CR, LF or NUL inside a header value, a header name with a
    // space or with nothing in it, a method that is not a single token, and a URL whose scheme is
    // not HTTP or is absent. Curl would guess a scheme for the last one. The NUL case passes its
    // length, 3 + 1 + 3 = 7, because a plain literal would stop at the NUL and leave the harmless
    // value "one".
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
            EXPECT_EQ(std::string(e.what()).find("one"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// Three ways to give up on a send whose server takes five seconds; each must end it at once and
// leave nothing behind in the loop.
TEST_F(CurlTransportTest, CancellingMidTransferReturnsAtOnce)
{
    server.route("GET", "/hang", ScriptedResponse{200, {}, "never", 5000ms});
    // The limit of 20 seconds lies beyond the server's 5, so neither the answer nor the limit can
    // end the send within the bounds checked below.
    const HTTPRequest request{server.url("/hang"), "GET", {}, std::nullopt, 20000};

    // returnedAfter is the moment the send's handler ran, which may be earlier than the moment the
    // loop ran dry. The start value of -1 remains when the handler never runs and then fails the
    // lower bound of the first case.
    struct Outcome {
        std::exception_ptr error;
        double returnedAfter = -1;
    };

    // The caller's own cancellation.
    {
        // The signal is declared ahead of the spawn because it owns the slot the coroutine is
        // bound to and has to outlive the operation.
        asio::cancellation_signal cancel;
        Outcome out;
        const auto start = Clock::now();
        asio::co_spawn(ctx, transport.send(request),
                       asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, HTTPResponse) {
                           out = {e, msSince(start)};
                       }));
        // The timer emits the signal from within the loop, on the thread that runs the coroutine.
        // The type is terminal because a coroutine started by co_spawn reacts to no weaker
        // cancellation by default.
        asio::steady_timer poke(ctx, 100ms);
        poke.async_wait([&](const asio::error_code&) { cancel.emit(asio::cancellation_type::terminal); });
        ctx.restart();
        // run() returns once nothing is pending. The time taken after it therefore covers more
        // than the handler's: a timer or socket left over from the aborted transfer would hold the
        // loop here.
        ctx.run();
        EXPECT_EQ(Log::errorName(out.error), "AbortError");
        EXPECT_GE(out.returnedAfter, 99);
        EXPECT_LT(out.returnedAfter, 300); // typically within a millisecond of the cancel

        EXPECT_LT(msSince(start), 1000) << "the transfer kept the loop busy";
    }

    // A CancelSignal fired from another thread, bridged to the send's cancellation slot.
    {
        CancelSignal signal;
        asio::cancellation_signal cancel;
        // The signal is fired on the other thread, and emitting there would touch the coroutine
        // while the loop may be running it. Posting moves the emit onto the loop's thread, and
        // post() may be called from outside it.
        signal.onCancel([&] { asio::post(ctx, [&] { cancel.emit(asio::cancellation_type::terminal); }); });
        Outcome out;
        const auto start = Clock::now();
        asio::co_spawn(ctx, transport.send(request),
                       asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, HTTPResponse) {
                           out = {e, msSince(start)};
                       }));
        std::thread other([&] {
            // The first block already made one request, so a count of 2 means that this send has
            // reached the server. The short sleep then lets the transfer settle into waiting for
            // its answer.
            server.waitForRequests(2, 2000ms);
            std::this_thread::sleep_for(20ms);
            signal.cancel();
        });
        // The first block's run left the loop in its stopped state. Without restart(), run() would
        // return at once and the send would not even begin.
        ctx.restart();
        ctx.run();
        other.join();
        EXPECT_EQ(Log::errorName(out.error), "AbortError");
        EXPECT_LT(out.returnedAfter, 1000);
    }

    // A deadline.
    {
        const auto start = Clock::now();
        EXPECT_THROW(runBlocking(ctx, Deadline::run(100, transport.send(request))), Deadline::Expired);
        EXPECT_LT(msSince(start), 1000) << "the transfer kept the loop busy";
    }
    // One request for each of the three blocks: giving up on a send does not lead to a second
    // attempt.
    EXPECT_EQ(server.requestCount(), 3u);

    // The transport carries on afterwards.
    server.route("GET", "/ok", ScriptedResponse{200, {}, "ok"});
    EXPECT_EQ(send({server.url("/ok"), "GET", {}, std::nullopt, 5000}).body, "ok");
}

TEST_F(CurlTransportTest, HundredConcurrentCallsAllComplete)
{
    // The answer repeats the target, and each target carries its own number, so an answer
    // delivered to the wrong caller shows up as a wrong body.
    server.route("GET", "/echo", [](const test::ReceivedRequest& r) {
        return ScriptedResponse{200, {}, r.target, 20ms};
    });
    constexpr int count = 100;
    std::vector<std::string> bodies(count);
    int failures = 0;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string target = "/echo?n=" + std::to_string(i);
        asio::co_spawn(ctx, transport.send({server.url(target), "GET", {}, std::nullopt, 10000}),
                       [&, i](std::exception_ptr e, HTTPResponse response) {
                           if (e)
                               ++failures;
                           else
                               bodies[i] = response.body;
                       });
    }
    // The loop above merely queues the coroutines. All hundred sends start and finish in here.
    ctx.run();
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(bodies[i], "/echo?n=" + std::to_string(i));
    // Concurrent, not one after the other (that would take 100 x 20 ms).
    EXPECT_LT(msSince(start), 1500);
}

TEST_F(CurlTransportTest, TheCallersBodyLimitHoldsToTheByte)
{
    server.route("GET", "/k", ScriptedResponse{200, {}, std::string(1000, 'k')});
    HTTPRequest request{server.url("/k"), "GET", {}, std::nullopt, 5000};
    // The limit is inclusive: 1000 bytes pass a limit of 1000, while 999 turns the same answer
    // into an error instead of a shortened body.
    request.maxBodyBytes = 1000;
    EXPECT_EQ(send(request).body.size(), 1000u);
    request.maxBodyBytes = 999;
    const auto error = failureOf(request);
    EXPECT_EQ(kindOf(error), TransportError::Kind::tooLarge);
    EXPECT_EQ(Log::errorName(error), "other");
    // The connection was given up with the transfer; the next send is served as usual.
    request.maxBodyBytes = 1000;
    EXPECT_EQ(send(request).status, 200);
}

TEST_F(CurlTransportTest, AnErrorStatusBodyIsCutShortAndNotWaitedFor)
{
    ScriptedResponse endless{503, {}, ""};
    // The generator never returns nullopt, which is what ends a body, so the transfer cannot
    // finish by itself.
    endless.chunks = [] { return std::optional<std::string>(std::string(16 * 1024, 'e')); };
    server.route("GET", "/down", endless);
    const auto start = Clock::now();
    const HTTPResponse response = send({server.url("/down"), "GET", {}, std::nullopt, 5000});
    // Well below the 5000 ms limit of the request, so the transfer was ended for its size and not
    // by the clock.
    EXPECT_LT(msSince(start), 2000);
    EXPECT_EQ(response.status, 503);
    // The shortened answer still counts as a success for the caller. Its body has exactly this
    // length, although the server hands out 16 KiB at a time.
    EXPECT_EQ(response.body, std::string(HTTPRequest::errorBodyBytes, 'e'));
}

TEST(CurlTransport, MemoryRunningOutInACallbackFailsTheSendNotTheProcess)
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
        CurlTransport transport(ctx);
        HTTPRequest flood{server.url("/flood"), "GET", {}, std::nullopt, 20000};
        // With the size limit out of the way, memory is the one thing left to stop the body before
        // the time limit does.
        flood.maxBodyBytes = std::numeric_limits<std::size_t>::max();
        // A first exchange sets up what the transfer needs (connection, threads) before the cap.
        runBlocking(ctx, transport.send({server.url("/small"), "GET", {}, std::nullopt, 5000}));
        rlimit cap{};
        // Reading the current limits first keeps the hard limit as it is. Lowering just the soft
        // one needs no privilege.
        getrlimit(RLIMIT_AS, &cap);
        std::ifstream status("/proc/self/status");
        // The line gives the size in kB after the seven characters of "VmSize:". stoull skips the
        // blanks and stops at the unit. For "VmSize: 300000 kB" the cap becomes 300000 * 1024 +
        // 268435456 = 575635456 bytes, which leaves 256 MiB of room.
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:"))
                cap.rlim_cur = std::stoull(line.substr(7)) * 1024 + 256 * 1024 * 1024;
        setrlimit(RLIMIT_AS, &cap);
        // The exit code tells the parent what happened: 0 for bad_alloc and a working transport, 2
        // when the flood returned normally, 3 for another exception, 4 when the send after it
        // brought the wrong body.
        int code = 2;
        try {
            // An exception must not pass through curl's C frames. For bad_alloc to arrive here, it
            // has to be caught inside the callback and raised again after curl has returned.
            runBlocking(ctx, transport.send(flood));
        } catch (const std::bad_alloc&) {
            code = 0;
        } catch (...) {
            code = 3;
        }
        // The transport is whole after it: the next send on the same loop is answered.
        if (code == 0 && runBlocking(ctx, transport.send({server.url("/small"), "GET", {}, std::nullopt, 5000})).body != "still here")
            code = 4;
        // Leaves without running destructors or exit handlers, so neither the server thread nor
        // the tight memory cap can alter the code already decided.
        std::_Exit(code);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(CurlTransportTest, AnIdleTransportLeavesNothingPendingOnItsLoop)
{
    // A large answer makes curl set and move its timer many times; once the answer is in, nothing
    // may keep the loop waiting for the time limit (a loop run to its end would stall that long).
    const std::string piece(256 * 1024, 'b');
    // 64 pieces of 256 KiB make 16777216 bytes. The length is stated by hand because the body
    // comes from a generator.
    ScriptedResponse large{200, {{"Content-Length", std::to_string(64 * piece.size())}}, ""};
    server.routePrefix("GET", "/large", [&](const test::ReceivedRequest&) {
        // Each request gets a copy with its own counter. The generator hands out 64 pieces while
        // left goes from 64 to 1, then nullopt. One generator shared by all rounds would be used
        // up after the first.
        ScriptedResponse r = large;
        r.chunks = [&piece, left = 64]() mutable -> std::optional<std::string> {
            return left-- > 0 ? std::optional<std::string>(piece) : std::nullopt;
        };
        return r;
    });
    for (int round = 0; round < 8; ++round) {
        HTTPRequest request{server.url("/large"), "GET", {}, std::nullopt, 30000};
        request.maxBodyBytes = 64 * piece.size();
        const auto start = Clock::now();
        EXPECT_EQ(send(request).body.size(), 64 * piece.size());
        EXPECT_LT(msSince(start), 10000) << "round " << round;
    }
}

// Sends reuse curl's handles: a request must arrive exactly as it does from a transport that never
// sent anything, whatever the request before it asked for.
TEST_F(CurlTransportTest, ARequestArrivesAsItWouldAloneWhateverWentBefore)
{
    for (const char* method : {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD"})
        server.routePrefix(method, "/", [](const test::ReceivedRequest&) { return ScriptedResponse{200, {}, "fine"}; });
    const std::string big(4096, 'q');
    struct Case {
        const char* name;
        HTTPRequest before;
        HTTPRequest then;
    };
    // Each pair has a first request that sets something the second must not inherit: the method
    // name and headers, HEAD's refusal to read a body, or a body of 4096 bytes where the next has
    // none or two.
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
            // Shares the loop and the server with the fixture's transport but has sent nothing
            // before, so its request is the model to compare with. Using the same server also
            // keeps the Host header equal.
            CurlTransport fresh(ctx);
            runBlocking(ctx, fresh.send(c.then));
            alone = server.requests().back();
        }
        // The fixture's transport is not renewed between cases, so each case also follows all the
        // earlier ones.
        send(c.before);
        const HTTPResponse response = send(c.then);
        EXPECT_EQ(response.body, c.then.method == std::string("HEAD") ? "" : "fine") << c.name;
        const auto after = server.requests().back();
        EXPECT_EQ(after.method, alone.method) << c.name;
        EXPECT_EQ(after.target, alone.target) << c.name;
        // Comparing the full header lists catches leftovers nobody listed, such as an old content
        // type or length.
        EXPECT_EQ(after.headers, alone.headers) << c.name;
        EXPECT_EQ(after.body, alone.body) << c.name;
    }
}

// Neither the limits nor the fate of one exchange pass to the next.
TEST_F(CurlTransportTest, LimitsAndFailuresStayWithTheirOwnRequest)
{
    const std::string large(100 * 1024, 'k');
    server.route("GET", "/large", ScriptedResponse{200, {{"X-Old", "1"}}, large});
    server.route("GET", "/late", ScriptedResponse{200, {}, "late", 300ms});
    ScriptedResponse endless{503, {}, ""};
    endless.chunks = [] { return std::optional<std::string>(std::string(16 * 1024, 'e')); };
    server.route("GET", "/down", endless);
    server.route("GET", "/small", ScriptedResponse{200, {}, "small"});

    // From here on, each request that is limited or fails is followed by one to the same route or
    // a larger answer with ordinary limits, which has to come through whole.
    HTTPRequest limited{server.url("/large"), "GET", {}, std::nullopt, 5000};
    limited.maxBodyBytes = 10;
    EXPECT_EQ(kindOf(failureOf(limited)), TransportError::Kind::tooLarge);
    EXPECT_EQ(send({server.url("/large"), "GET", {}, std::nullopt, 5000}).body, large);

    // An error answer cut short, then a success larger than what is kept of an error.
    EXPECT_EQ(send({server.url("/down"), "GET", {}, std::nullopt, 5000}).body.size(), HTTPRequest::errorBodyBytes);
    EXPECT_EQ(send({server.url("/large"), "GET", {}, std::nullopt, 5000}).body, large);

    // The answer takes 300 ms, so a limit of 100 has to fail. The same route with 5000 then
    // succeeds, which shows that the shorter limit did not stay set.
    EXPECT_EQ(kindOf(failureOf({server.url("/late"), "GET", {}, std::nullopt, 100})), TransportError::Kind::timeout);
    EXPECT_EQ(send({server.url("/late"), "GET", {}, std::nullopt, 5000}).body, "late");

    // The headers of an earlier answer are not the next one's.
    const HTTPResponse small = send({server.url("/small"), "GET", {}, std::nullopt, 5000});
    EXPECT_EQ(findHeader(small.headers, "x-old"), std::nullopt);
    EXPECT_EQ(small.body, "small");
}
