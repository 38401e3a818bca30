/*
 * Drives an HTTPServer over real loopback sockets and checks the exact bytes it answers, when it
 * closes and when it cancels a request's signal. The fixture starts, stops and destroys the server
 * on its CoreLoop, while the test thread plays the caller with blocking RawClient sockets.
 * Handlers run on the loop and leave what they saw in Seen, whose lock and condition variable let
 * the test thread wait for a request to arrive or end. A test has to call start before it
 * connects, and the fixture stops whatever is still running. The cap test works without the
 * fixture and serves from a forked child.
 */
#include "gateway/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <asio/posix/stream_descriptor.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "gateway/gateway_error.hpp"
#include "support/elapsed.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::Clock;
using test::msSince;

namespace {

// A plain blocking TCP client on 127.0.0.1, so every byte on the wire is the test's choice.
class RawClient {
public:
    // The result of the connect is kept instead of asserted, because some tests expect to be
    // turned away.
    explicit RawClient(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(); }
    // The object owns its descriptor, and a copy would close the same number a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    // False once the server no longer takes bytes.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE. The call may take only part of the bytes, so the loop sends what is left.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Ends only the sending direction: the server reads an end of input, while this side can still
    // receive.
    void shutdownWrite() { ::shutdown(fd_, SHUT_WR); }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // With -1 in place, the destructor does nothing after an explicit close.
        fd_ = -1;
    }

    // Whatever arrives until the server closes (or `limit` passes); `closed` tells which.
    std::string readUntilClosed(std::chrono::milliseconds limit = 5s, bool* closed = nullptr)
    {
        // Starts from an empty string: bytes that readResponse has already taken in beyond its own
        // response stay in pending_ and are not part of this result.
        std::string out;
        const auto end = Clock::now() + limit;
        bool eof = false;
        while (!eof && Clock::now() < end)
            eof = readSome(out, end);
        if (closed)
            *closed = eof;
        return out;
    }

    // One response: its head and as many body bytes as its Content-Length says (none for the
    // answer to a HEAD request).
    std::string readResponse(bool headRequest = false, std::chrono::milliseconds limit = 5s)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            const auto headEnd = pending_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t length = 0;
                // The field has to lie before the end of the head, so that the same words in a
                // body or in a following response are not taken for it.
                const auto at = pending_.find("Content-Length: ");
                if (at != std::string::npos && at < headEnd && !headRequest)
                    length = std::stoul(pending_.substr(at + 16));
                // The 4 is the blank line that ends the head. "HTTP/1.1 100 Continue" is 21
                // characters and has no length field, so its total is 21 + 4 + 0 = 25 bytes.
                const std::size_t total = headEnd + 4 + length;
                if (pending_.size() >= total) {
                    std::string response = pending_.substr(0, total);
                    // Only this response is removed, and what follows it is the start of the next
                    // one on the same connection.
                    pending_.erase(0, total);
                    return response;
                }
            }
            if (readSome(pending_, end))
                break;
        }
        // On a close or a time-out the caller gets the incomplete bytes, possibly none, and
        // pending_ is left empty.
        return std::exchange(pending_, {});
    }

private:
    // True at the end of the input (or a reset).
    bool readSome(std::string& out, Clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        // A negative time-out would make poll wait without end, so a deadline already passed
        // becomes 0. Running out of time returns false like a successful read does, and the
        // callers' own clock checks end their loops.
        if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0)
            return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
        out.append(buffer, static_cast<std::size_t>(n));
        return false;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string pending_;
};

// What the handler saw, shared between the core thread and the test.
struct Seen {
    // Guards the three vectors below, which run in parallel: one index means the same request in
    // each of them.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<VoiceRequest> requests;
    std::vector<std::optional<std::string>> bodies;
    std::vector<bool> cancelled; // per request, once its handler ended

    // The change runs under the lock, and the notification follows after its release so that a
    // woken waiter can take the lock right away.
    void add(std::function<void(Seen&)> change)
    {
        {
            std::lock_guard guard(lock);
            change(*this);
        }
        changed.notify_all();
    }

    // The condition is evaluated with the lock held, so it must not call add, which would lock the
    // same mutex again. The result is false if the condition still does not hold when the limit
    // passes.
    bool waitFor(std::function<bool(Seen&)> done, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [&] { return done(*this); });
    }
};

std::string statusLine(const std::string& response)
{
    // Without a line break find gives npos and substr returns the whole text, so an empty response
    // yields an empty status line.
    return response.substr(0, response.find("\r\n"));
}

std::string bodyOf(const std::string& response)
{
    const auto at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

class HTTPServerTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, seen before server_, so the server has to be stopped
    // before that while handlers may still write to seen.
    ~HTTPServerTest() override { stop(); }

    // Starts a server on 127.0.0.1 with short time-outs.
    int start(VoiceHandler handler, std::int64_t idleMs = 200, std::int64_t requestMs = 500)
    {
        // A test that starts a second server calls stop first, because this assignment would
        // otherwise destroy the running one on the test thread.
        server_ = std::make_unique<HTTPServer>("127.0.0.1");
        // get blocks until the server listens and rethrows on the test thread what start threw.
        return port_ = loop_.spawn(server_->start(0, std::move(handler), idleMs, requestMs)).get();
    }

    // Without the grace: whatever a test leaves open is cancelled at once.
    void stop()
    {
        // Covers a test that never started a server and one that has already called stop itself.
        if (!server_)
            return;
        loop_.spawn(server_->stop(0)).get();
        // The server is destroyed on the loop that runs it. The coroutine reaches this through the
        // temporary lambda, which lives until the end of the full expression, so the get has to
        // stay in the same statement.
        loop_.spawn([this]() -> asio::awaitable<void> {
                 server_.reset();
                 co_return;
             }())
            .get();
    }

    std::size_t connections()
    {
        // The count is read on the loop, where connections come and go, and not from the test
        // thread.
        return loop_.spawn([this]() -> asio::awaitable<std::size_t> { co_return server_->connectionCount(); }()).get();
    }

    // A handler that records each request, reads its body when it is a POST (limit 16384, 413 with
    // close when it is too long), waits on the request's signal when the target is "/wait" (answering
    // gone when it fires) and otherwise echoes the target and body as text ("/bye" with a field
    // "connection: Close" of its own).
    VoiceHandler recorder()
    {
        return [this](VoiceRequest request) -> asio::awaitable<VoiceResponse> {
            // Recorded before the body is read, so a request whose body stalls or is too long is
            // still seen by the test.
            const std::size_t index = record(request);
            std::optional<std::string> body;
            if (request.method == "POST") {
                body = co_await request.readBody(16384);
                seen.add([&](Seen& s) { s.bodies[index] = body; });
                if (!body)
                    co_return tooLong();
            }
            if (request.target == "/wait") {
                // The sleep gives true when the whole time has passed and false when the signal
                // ended it early.
                const bool slept = co_await request.signal->sleep(10000);
                seen.add([&](Seen& s) { s.cancelled[index] = request.signal->isCancelled(); });
                co_return slept ? VoiceResponse::text(200, "slept") : VoiceResponse::gone();
            }
            // A POST to /c with the body "hello world" gives "/c|hello world", and a request
            // without a body that was read gives just "/first|".
            VoiceResponse response = VoiceResponse::text(200, request.target + "|" + body.value_or(""));
            if (request.target == "/bye")
                response.headers["connection"] = " Close"; // its own field, without `close` set
            co_return response;
        };
    }

    // Answers "/quick" after 300 ms and anything else after 10 s, unless the request's signal fires.
    VoiceHandler slowAnswers()
    {
        return [this](VoiceRequest request) -> asio::awaitable<VoiceResponse> {
            const std::size_t index = record(request);
            // 300 ms fits into the grace of the stop tests, while 10 s outlasts it and ends only
            // through the signal.
            const bool slept = co_await request.signal->sleep(request.target == "/quick" ? 300 : 10000);
            seen.add([&](Seen& s) { s.cancelled[index] = request.signal->isCancelled(); });
            co_return slept ? VoiceResponse::text(200, "answered") : VoiceResponse::gone();
        };
    }

    std::size_t record(const VoiceRequest& request)
    {
        std::size_t index = 0;
        // All three vectors grow within one locked step, so no waiter sees a request without its
        // entries. Nothing is removed later, so the index stays valid for the handler's whole run.
        seen.add([&](Seen& s) {
            index = s.requests.size();
            s.requests.push_back(request);
            s.bodies.emplace_back();
            s.cancelled.push_back(false);
        });
        return index;
    }

    static VoiceResponse tooLong()
    {
        VoiceResponse response = VoiceResponse::text(413, "too long");
        // Part of the body may still be on its way, and on a kept connection it would stand where
        // the next request should begin.
        response.close = true;
        return response;
    }

    // Declared first and so destroyed last, after the server and the records that its handlers
    // use.
    CoreLoop loop_;
    std::unique_ptr<HTTPServer> server_;
    int port_ = 0;
    Seen seen;
};

} // namespace

TEST_F(HTTPServerTest, StartsOnThePortTheSystemChoseAndKeepsItAfterStop)
{
    HTTPServer idle("127.0.0.1");
    loop_.spawn(idle.stop()).get(); // never started: returns at once
    EXPECT_EQ(idle.port(), std::nullopt);

    const int port = start(recorder());
    EXPECT_GT(port, 0);
    struct sigaction pipe {};
    // With a null new action the call only reads the current one.
    sigaction(SIGPIPE, nullptr, &pipe);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN); // a caller gone mid-answer must not end the process
    EXPECT_EQ(server_->port(), port);
    EXPECT_EQ(server_->host(), "127.0.0.1");
    // The fixture stops this server again at the end of the test, so a second stop has to return
    // as well.
    loop_.spawn(server_->stop()).get();
    EXPECT_EQ(server_->port(), port);
    RawClient late(port);
    EXPECT_FALSE(late.connected());
}

TEST_F(HTTPServerTest, APortInUseIsReportedWithTheRequestedPort)
{
    const int port = start(recorder());
    HTTPServer second("127.0.0.1");
    try {
        // get carries the exception from the loop to this thread. FAIL returns from the test and
        // throws nothing by default, so it does not end up in the catch below.
        loop_.spawn(second.start(port, recorder(), 200, 500)).get();
        FAIL() << "second server started";
    } catch (const GatewayError& e) {
        EXPECT_EQ(e.description(), "cannot listen on 127.0.0.1:" + std::to_string(port) + " (address already in use)");
    }
    HTTPServer nowhere("192.0.2.1"); // not an address of this machine
    try {
        loop_.spawn(nowhere.start(8787, recorder(), 200, 500)).get();
        FAIL() << "bound a foreign address";
    } catch (const GatewayError& e) {
        // The message names the requested port 8787 even though it is the address that cannot be
        // bound.
        EXPECT_STREQ(e.what(), "cannot listen on 192.0.2.1:8787 (bind failed)");
    }
    EXPECT_EQ(HTTPServer::describe(std::runtime_error("bind: EADDRINUSE")), "address already in use");
    EXPECT_EQ(HTTPServer::describe(std::runtime_error("bind: Permission denied")), "bind failed");
}

TEST_F(HTTPServerTest, AnswersWithSortedFieldsAndKeepsTheConnectionForTheNextRequest)
{
    const int port = start([this](VoiceRequest request) -> asio::awaitable<VoiceResponse> {
        record(request);
        VoiceResponse response;
        // Of X-A and X-a, one name in HTTP, only the later survives. The name with a space is
        // dropped, and the CR and LF in the value become one space each, so no extra field line
        // can start there.
        response.headers = {{"x-b", "2"}, {"X-A", "1"}, {"content-type", "text/plain"}, {"Bad Name", "no"},
                            {"X-a", "3\r\nInjected: yes"}};
        response.body = "ok";
        co_return response;
    });
    RawClient client(port);
    // The token field comes twice in different case, and the first, t1, is the one the request
    // carries.
    ASSERT_TRUE(client.send("GET /v1/health?x=1 HTTP/1.1\r\nHost: h\r\nx-velmora-token: t1\r\n"
                            "X-Velmora-Token: t2\r\n\r\n"));
    // The order is by byte value, where the capital X comes before the small c, and Content-Length
    // follows the handler's own fields.
    EXPECT_EQ(client.readResponse(), "HTTP/1.1 200 OK\r\nX-a: 3  Injected: yes\r\ncontent-type: text/plain\r\n"
                                     "x-b: 2\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_TRUE(client.send("GET / HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(statusLine(client.readResponse()), "HTTP/1.1 200 OK");
    // Still one connection, so the second request was served on the first one's socket.
    EXPECT_EQ(connections(), 1u);

    std::lock_guard guard(seen.lock);
    ASSERT_EQ(seen.requests.size(), 2u);
    EXPECT_EQ(seen.requests[0].method, "GET");
    EXPECT_EQ(seen.requests[0].target, "/v1/health?x=1");
    EXPECT_EQ(seen.requests[0].token, "t1");
    EXPECT_TRUE(seen.requests[0].here);
    EXPECT_EQ(seen.requests[1].token, "");
}

TEST_F(HTTPServerTest, ReadsChunkedBodiesAndHoldsTheBodyLimit)
{
    const int port = start(recorder());
    RawClient client(port);
    // The body comes in two sends, so the handler's read has to wait for the rest.
    ASSERT_TRUE(client.send("POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"));
    ASSERT_TRUE(client.send("6\r\n world\r\n0\r\n\r\n"));
    EXPECT_EQ(bodyOf(client.readResponse()), "/c|hello world");

    // Exactly the limit, in chunks, on the same connection.
    const std::string half(8192, 'a');
    // Chunk sizes are hexadecimal: 2000 is 8192, and two such chunks make 16384.
    ASSERT_TRUE(client.send("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2000\r\n" + half + "\r\n2000\r\n" +
                            half + "\r\n0\r\n\r\n"));
    EXPECT_EQ(bodyOf(client.readResponse()), "/x|" + half + half);

    // One byte more: 413, the connection closes after it.
    ASSERT_TRUE(client.send("POST /y HTTP/1.1\r\nContent-Length: 16385\r\n\r\n" + std::string(16385, 'b')));
    bool closed = false;
    const std::string rest = client.readUntilClosed(5s, &closed);
    EXPECT_EQ(statusLine(rest), "HTTP/1.1 413 Content Too Large");
    EXPECT_NE(rest.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_TRUE(closed);
}

TEST_F(HTTPServerTest, A413ReachesAClientStillSendingItsLargeBody)
{
    // Longer time-outs than the default, so that neither of them ends the connection while the
    // body is being sent.
    const int port = start(recorder(), 2000, 5000);
    RawClient client(port);
    ASSERT_TRUE(client.send("POST /big HTTP/1.1\r\nContent-Length: 4000000\r\n\r\n"));
    std::atomic<bool> stop{false};
    // Sending needs its own thread: a blocking send can stall on full buffers while this thread
    // has to be reading the answer.
    std::thread sender([&] {
        const std::string block(16384, 'z');
        // 244 blocks of 16384 bytes make 3,997,696, which is 2,304 short of the announced length,
        // so the request is never complete.
        for (int i = 0; i < 244 && !stop; ++i)
            if (!client.send(block))
                break;
    });
    bool closed = false;
    // Closing a socket with unread input can reset the connection and cost the client the answer.
    // Receiving all of it here shows that the server avoids that.
    const std::string answer = client.readUntilClosed(10s, &closed);
    stop = true;
    sender.join();
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 413 Content Too Large");
    EXPECT_EQ(bodyOf(answer), "too long");
    EXPECT_TRUE(closed);
}

TEST_F(HTTPServerTest, AStalledRequestIsClosedByTheIdleAndByTheRequestTimeOut)
{
    {
        // The request time-out of a minute is out of reach, so only the idle time-out of 200 ms
        // can end this connection.
        start(recorder(), 200, 60000);
        RawClient client(port_);
        const auto began = Clock::now();
        // The head stops in the middle of a field, and the close comes without any answer.
        ASSERT_TRUE(client.send("GET / HTTP/1.1\r\nHost: "));
        bool closed = false;
        EXPECT_EQ(client.readUntilClosed(5s, &closed), "");
        EXPECT_TRUE(closed);
        // The bound lies a little under the 200 ms to leave room for timer differences.
        EXPECT_GE(msSince(began), 150);
        stop();
    }
    {
        // Bytes keep coming, far inside the idle time-out: only the request time-out ends it.
        start(recorder(), 3000, 500);
        RawClient client(port_);
        const auto began = Clock::now();
        ASSERT_TRUE(client.send("GET / HTTP/1.1\r\n"));
        bool accepted = true;
        // A field every 25 ms keeps the connection busy. Both the count and the clock bound the
        // loop in case the server goes on accepting.
        for (int i = 0; i < 100 && accepted && msSince(began) < 2500; ++i) {
            std::this_thread::sleep_for(25ms);
            accepted = client.send("X: y\r\n");
        }
        bool closed = false;
        client.readUntilClosed(5s, &closed);
        EXPECT_TRUE(closed);
        EXPECT_GE(msSince(began), 450);
        // Under 2900 ms the idle time-out of 3000 ms cannot have been the cause.
        EXPECT_LT(msSince(began), 2900);
        stop();
    }
    {
        // A body that stalls while the handler reads it: closed by the idle time-out, the handler's
        // read fails and its signal fires.
        start(recorder(), 200, 60000);
        RawClient client(port_);
        // Three of the ten announced bytes are sent, so the handler starts and then waits in
        // readBody.
        ASSERT_TRUE(client.send("POST /wait HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"));
        bool closed = false;
        client.readUntilClosed(5s, &closed);
        EXPECT_TRUE(closed);
        // The two parts before this one never completed a head, so the only recorded request is
        // this one.
        ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 1; }));
        EXPECT_TRUE(seen.requests[0].signal->isCancelled());
    }
}

TEST_F(HTTPServerTest, ACallerWhoHangsUpHasItsSignalCancelledAndGetsNothing)
{
    const int port = start(recorder(), 200, 500);
    RawClient client(port);
    ASSERT_TRUE(client.send("GET /wait HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 1; }));
    // The answer takes longer than the idle time-out: the connection must stay open meanwhile.
    std::this_thread::sleep_for(400ms);
    // 400 ms is twice the idle time-out, and the request is still waiting for its answer
    // undisturbed.
    EXPECT_FALSE(seen.requests[0].signal->isCancelled());

    const auto began = Clock::now();
    // The half-close alone counts as hanging up, although this side could still read an answer.
    client.shutdownWrite();
    // The entry is set when the handler has woken, so this shows that the signal reached the sleep
    // and not merely that it was cancelled.
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.cancelled[0]; }));
    EXPECT_LT(msSince(began), 1000);
    bool closed = false;
    EXPECT_EQ(client.readUntilClosed(5s, &closed), "");
    EXPECT_TRUE(closed);
}

TEST_F(HTTPServerTest, PipelinedRequestsHaveTheirOwnSignals)
{
    const int port = start(recorder());
    RawClient client(port);
    // Both requests go out in one send, so the second is already there while the first is being
    // answered.
    ASSERT_TRUE(client.send("GET /first HTTP/1.1\r\n\r\nGET /wait HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(bodyOf(client.readResponse()), "/first|");
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 2; }));
    client.close();
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.cancelled[1]; }));
    std::lock_guard guard(seen.lock);
    // With one signal for the whole connection, the hang-up would also have cancelled the request
    // already answered.
    EXPECT_NE(seen.requests[0].signal, seen.requests[1].signal);
    EXPECT_FALSE(seen.requests[0].signal->isCancelled()); // answered before the hang-up
}

TEST_F(HTTPServerTest, ARequestStillQueuedWhenTheCallerHalfClosesIsGoneToo)
{
    // The first answer is too large for the socket buffers, so its write is still under way when the
    // caller half-closes; the request behind it was sent before the half-close, so it counts as gone.
    const std::string big(8 << 20, 'b');
    const int port = start([&](VoiceRequest request) -> asio::awaitable<VoiceResponse> {
        const std::size_t index = record(request);
        if (request.target == "/big")
            co_return VoiceResponse::text(200, big);
        const bool slept = co_await request.signal->sleep(10000);
        seen.add([&](Seen& s) { s.cancelled[index] = request.signal->isCancelled(); });
        co_return slept ? VoiceResponse::text(200, "slept") : VoiceResponse::gone();
    }, 10000, 70000);
    RawClient client(port);
    ASSERT_TRUE(client.send("GET /big HTTP/1.1\r\n\r\nGET /wait HTTP/1.1\r\n\r\n"));
    // Only the first request has reached the handler, and the second waits behind its answer.
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 1; }));
    // Gives the write time to fill the socket buffers and stall, since nothing is being read yet.
    std::this_thread::sleep_for(200ms);
    client.shutdownWrite();
    std::this_thread::sleep_for(200ms);
    // Reading all 8,388,608 bytes lets the stalled write finish, and only then does the second
    // request reach the handler.
    EXPECT_EQ(bodyOf(client.readResponse(false, 10s)).size(), big.size());
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 2; }));
    const auto began = Clock::now();
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.cancelled[1]; }, 5s));
    // The signal has to fire soon after the handler starts, far ahead of its 10 s sleep.
    EXPECT_LT(msSince(began), 2000);
    bool closed = false;
    EXPECT_EQ(client.readUntilClosed(5s, &closed), ""); // nothing for the second
    EXPECT_TRUE(closed);
}

TEST_F(HTTPServerTest, ExpectContinueIsAnsweredWhenTheBodyIsRead)
{
    const int port = start(recorder());
    RawClient client(port);
    ASSERT_TRUE(client.send("POST /e HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    // The go-ahead comes because the recorder reads the body of a POST, and this client sends the
    // body only after it.
    EXPECT_EQ(client.readResponse(), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.send("body"));
    EXPECT_EQ(bodyOf(client.readResponse()), "/e|body");

    // A handler that never reads the body: no go-ahead, and the connection closes after the answer.
    ASSERT_TRUE(client.send("GET /e HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    bool closed = false;
    const std::string answer = client.readUntilClosed(5s, &closed);
    // The first status line is already the final one, so no 100 was sent before it. The four bytes
    // might still arrive, so the connection cannot be used for another request.
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_TRUE(closed);
}

TEST_F(HTTPServerTest, ClosesWhenTheClientAsksAndSkipsUnreadBodiesOtherwise)
{
    const int port = start(recorder());
    {
        RawClient client(port);
        // A body nobody reads is dropped, and the next request is served on the same connection.
        ASSERT_TRUE(client.send("GET /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
                                "POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcHEAD /b HTTP/1.1\r\n\r\n"));
        // Unless the five unread bytes are dropped, the next request line would begin with
        // "helloPOST".
        EXPECT_EQ(bodyOf(client.readResponse()), "/a|");
        EXPECT_EQ(bodyOf(client.readResponse()), "/p|abc");
        // The length 3 counts "/b|", which a HEAD answer announces but does not send. Passing true
        // keeps readResponse from waiting for it.
        EXPECT_EQ(client.readResponse(true), "HTTP/1.1 200 OK\r\ncache-control: no-store\r\n"
                                          "content-type: text/plain; charset=utf-8\r\nContent-Length: 3\r\n\r\n");
        ASSERT_TRUE(client.send("GET /c HTTP/1.1\r\nConnection: close\r\n\r\n"));
        bool closed = false;
        const std::string answer = client.readUntilClosed(5s, &closed);
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
        EXPECT_EQ(bodyOf(answer), "/c|");
        EXPECT_TRUE(closed);
    }
    {
        // The answer's own "Connection: close" ends the connection too.
        RawClient client(port);
        ASSERT_TRUE(client.send("GET /bye HTTP/1.1\r\n\r\n"));
        bool closed = false;
        const std::string answer = client.readUntilClosed(5s, &closed);
        EXPECT_NE(answer.find("\r\nconnection: Close\r\n"), std::string::npos);
        EXPECT_TRUE(closed);
    }
    {
        // Too much unread body to skip: answered, then closed.
        RawClient client(port);
        // Only half of the announced 200000 bytes are sent, so a server that tried to skip the
        // whole body would wait for the rest.
        ASSERT_TRUE(client.send("GET /big HTTP/1.1\r\nContent-Length: 200000\r\n\r\n" + std::string(100000, 'x')));
        bool closed = false;
        EXPECT_EQ(bodyOf(client.readUntilClosed(5s, &closed)), "/big|");
        EXPECT_TRUE(closed);
    }
    {
        RawClient client(port);
        // In HTTP/1.0 a connection ends after the answer unless the client asks to keep it.
        ASSERT_TRUE(client.send("GET /d HTTP/1.0\r\n\r\n"));
        bool closed = false;
        EXPECT_EQ(bodyOf(client.readUntilClosed(5s, &closed)), "/d|");
        EXPECT_TRUE(closed);
    }
}

TEST_F(HTTPServerTest, RefusesBadRequestsAndCloses)
{
    const int port = start(recorder());
    struct Case {
        std::string bytes;
        std::string status;
    };
    // A request line without a version is treated like an unsupported one. The same 90000
    // characters give 431 in a field but 414 in the target.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
        {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
        {"GET / HTTP/1.1\r\nX: " + std::string(90000, 'a') + "\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
        {"GET /" + std::string(90000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414 URI Too Long"},
        // Framing the parser refuses once the head is complete: known before any handler runs.
        {"GET /t HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"POST /t HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\nhello\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        RawClient client(port);
        // The result is not checked, because the server may refuse and close before it has taken
        // all the bytes.
        client.send(c.bytes);
        bool closed = false;
        const std::string answer = client.readUntilClosed(5s, &closed);
        EXPECT_EQ(statusLine(answer), c.status);
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << c.status;
        EXPECT_TRUE(closed) << c.status;
    }
    // None of the cases reached a handler, not even the one whose head is well formed and whose
    // first chunk size overflows.
    EXPECT_TRUE(seen.requests.empty());
}

// A stop lets a request being answered finish within the grace period and closes the rest: idle
// connections at once, requests still unanswered when it ends with their signals cancelled.
TEST_F(HTTPServerTest, StopAnswersRequestsInFlightWithinTheGraceThenCancelsTheRest)
{
    // Long time-outs, so that only the stop can end these connections.
    const int port = start(slowAnswers(), 10000, 70000);
    RawClient quick(port);
    RawClient slow(port);
    RawClient idle(port);
    ASSERT_TRUE(quick.send("GET /quick HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(slow.send("GET /slow HTTP/1.1\r\n\r\n"));
    // Both requests have to be in their handlers before the stop begins, or they would not count
    // as being answered.
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 2; }));

    const auto began = Clock::now();
    // The result is not awaited yet: the stop runs on the loop while this thread watches what
    // happens to each connection.
    auto stopped = loop_.spawn(server_->stop(1500));
    bool idleClosed = false;
    EXPECT_EQ(idle.readUntilClosed(1000ms, &idleClosed), "");
    EXPECT_TRUE(idleClosed) << "a connection without a request is closed at once";
    EXPECT_FALSE(RawClient(port).connected()) << "nothing new is taken";

    const std::string answer = quick.readResponse();
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    // The client did not ask for this field. The server adds it because the connection will not be
    // kept after the stop.
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
    EXPECT_EQ(bodyOf(answer), "answered");

    stopped.get();
    // The slow request holds the stop for the whole grace of 1500 ms, and the lower bound leaves
    // 100 ms for timer differences.
    EXPECT_GE(msSince(began), 1400);
    EXPECT_LT(msSince(began), 4000);
    bool slowClosed = false;
    EXPECT_EQ(slow.readUntilClosed(1000ms, &slowClosed), "");
    EXPECT_TRUE(slowClosed);
    EXPECT_EQ(connections(), 0u);
    std::lock_guard guard(seen.lock);
    // The entries follow the order of arrival: the quick request first, which finished by itself,
    // then the slow one, which was cancelled.
    EXPECT_FALSE(seen.cancelled[0]);
    EXPECT_TRUE(seen.cancelled[1]);
}

TEST_F(HTTPServerTest, StopEndsOnceTheLastRequestInFlightIsAnswered)
{
    const int port = start(slowAnswers(), 10000, 70000);
    RawClient quick(port);
    ASSERT_TRUE(quick.send("GET /quick HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(seen.waitFor([](Seen& s) { return s.requests.size() == 1; }));
    const auto began = Clock::now();
    // Called with the default grace, which must not be waited out once nothing is left to answer.
    auto stopped = loop_.spawn(server_->stop());
    EXPECT_EQ(bodyOf(quick.readResponse()), "answered");
    quick.close();  // as a caller does after an answer that closes
    stopped.get();
    EXPECT_LT(msSince(began), 2000) << "the grace is a bound, not a wait";
    EXPECT_EQ(connections(), 0u);
}

TEST(HTTPServerCap, ConnectionsPastTheCapAreClosedAtOnce)
{
    // The server runs in a child whose descriptor limit is 600, so its cap is 600 - 256 = 344; the
    // clients live here, where the descriptors they need are no concern.
    int toParent[2];
    // One pipe brings the port number to the parent. The other carries no data, and its closing
    // tells the child to stop.
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, so it does not go on with the remaining tests or run
    // the parent's cleanup.
    if (child == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        // Soft and hard limit are both lowered, and this happens before the server is created
        // because its cap follows from the limit.
        const rlimit limit{600, 600};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(2);
        // Only this thread exists in the child (Asio's hidden pool of the parent does not): serve
        // from a loop of its own, completions included.
        asio::io_context loop;
        HTTPServer server("127.0.0.1");
        runBlocking(loop, [&]() -> asio::awaitable<void> {
            const int port = co_await server.start(0, [](VoiceRequest) -> asio::awaitable<VoiceResponse> {
                co_return VoiceResponse::text(200, "ok");
            }, 10000, 70000);
            // The port crosses the pipe as the raw bytes of an int, which both sides read alike
            // because they are the same program.
            if (::write(toParent[1], &port, sizeof port) != sizeof port)
                ::_exit(3);
            asio::posix::stream_descriptor done(loop, toChild[0]); // ends when the parent is through
            char byte;
            asio::error_code ec;
            // No byte is ever sent. The read ends when the parent closes its end, and
            // redirect_error puts that end of file into ec instead of throwing. It works only
            // because the child closed its own copy of the write end.
            co_await done.async_read_some(asio::buffer(&byte, 1), asio::redirect_error(asio::use_awaitable, ec));
            co_await server.stop();
        }());
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    int port = 0;
    // Blocks until the child listens. If the child ends early the read returns 0 and the test
    // fails here, provided the parent has closed its own write end first.
    ASSERT_EQ(::read(toParent[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

    const auto served = [&](RawClient& client) {
        return client.send("GET / HTTP/1.1\r\n\r\n") && bodyOf(client.readResponse()) == "ok";
    };
    std::vector<std::unique_ptr<RawClient>> open;
    // Each client is answered before the next connects, so it surely counts, and the vector keeps
    // all 344 connections open.
    for (int i = 0; i < 344; ++i) {
        open.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(served(*open.back())) << i;
    }
    RawClient oneTooMany(port);
    // The result is ignored because the server may already have closed the connection.
    oneTooMany.send("GET / HTTP/1.1\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(oneTooMany.readUntilClosed(5s, &closed), "");
    EXPECT_TRUE(closed);

    // A place that frees up is taken again.
    open.front()->close();
    bool again = false;
    // The server notices the hang-up a little later, so this tries up to 50 times with 20 ms
    // between. A refused client is closed at the end of its round.
    for (int attempt = 0; attempt < 50 && !again; ++attempt) {
        RawClient client(port);
        again = served(client);
        if (!again)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(again);

    ::close(toChild[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code tells the cases apart: 2 if the limit could not be set, 3 if the port could
    // not be written, 0 after an orderly stop.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(toParent[0]);
}
