#include "gateway/http_server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <list>
#include <system_error>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "core/async/wait_time.hpp"
#include "core/text/text.hpp"
#include "gateway/connection_watch.hpp"
#include "gateway/gateway_error.hpp"
#include "gateway/request_parser.hpp"

namespace velmora {

namespace {

using asio::ip::tcp;
using Clock = ConnectionWatch::Clock;

constexpr int listenBacklog = 256;
// Bytes taken off the socket per read.
constexpr std::size_t readChunk = 4096;
// Input read ahead of the parser (a pipelined request, a body nobody asked for yet); past it the
// connection stops reading until the parser catches up.
constexpr std::size_t readAhead = 65536;
// Body bytes dropped after an answer that did not read them, before the connection is closed instead.
constexpr std::size_t drainLimit = 65536;
// A buffer grown past this by a large request is given back once the request is done.
constexpr std::size_t keptBuffer = 16384;
// Pause after an accept failure (descriptors ran out) before trying again.
constexpr std::chrono::milliseconds acceptRetry{50};

constexpr std::string_view continueLine = "HTTP/1.1 100 Continue\r\n\r\n";

std::string_view reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 505: return "HTTP Version Not Supported";
    default: return "";
    }
}

std::string encodeResponse(const VoiceResponse& response, const HTTPHeaders& fields, bool withBody)
{
    std::string out;
    out.reserve(160 + (withBody ? response.body.size() : 0));
    out += "HTTP/1.1 ";
    out += std::to_string(response.status);
    out += ' ';
    out += reasonPhrase(response.status);
    out += "\r\n";
    for (const auto& [name, value] : fields) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
    if (withBody)
        out += response.body;
    return out;
}

// Raises the soft descriptor limit to the hard one and returns how many connections may be open at
// once: enough for a thousand callers, with room left for files, the database and the bot service.
std::size_t connectionCap()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 768;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const rlim_t open = limit.rlim_cur;
    const rlim_t cap = open > 512 ? open - 256 : open / 2;
    return static_cast<std::size_t>(std::min<rlim_t>(4096, cap));
}

// The address of one end of a connection as text; none when the socket cannot tell.
std::optional<std::string> addressText(const tcp::socket& socket, bool remote)
{
    asio::error_code ec;
    const tcp::endpoint endpoint = remote ? socket.remote_endpoint(ec) : socket.local_endpoint(ec);
    if (ec)
        return std::nullopt;
    return endpoint.address().to_string();
}

class Connection;

} // namespace

struct HTTPServer::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(std::string h) : host(std::move(h)) {}

    std::string host;
    std::optional<int> port;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause;
    std::optional<asio::steady_timer> allEnded; // wakes stop() when the last coroutine ends
    std::optional<VoiceResponder> responder;
    std::chrono::milliseconds idleTimeout{0};
    std::chrono::milliseconds requestTimeout{0};
    std::size_t maxConnections = 0;
    std::list<Connection*> connections;
    std::size_t running = 0; // the accept loop and every connection coroutine
    bool stopping = false;

    asio::awaitable<void> acceptLoop();
    void ended();
    // Closes the listener and every connection that is not answering a request.
    void stopAccepting();
    void closeAll();
};

namespace {

// One accepted connection: its parser, its watch and the read that stays outstanding while a
// handler runs, so that a caller who goes away is noticed at once.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(std::shared_ptr<HTTPServer::Impl> server, tcp::socket socket)
        : server_(std::move(server))
        , socket_(std::move(socket))
        , watchdog_(socket_.get_executor())
        , wake_(socket_.get_executor())
        , watch_(server_->idleTimeout, server_->requestTimeout, Clock::now())
    {
        here_ = VoiceResponder::isThisMac(addressText(socket_, true), addressText(socket_, false));
    }

    std::list<Connection*>::iterator slot;

    asio::awaitable<void> serve()
    {
        auto self = shared_from_this();
        try {
            co_await run();
        } catch (...) {
            // Nothing may escape a detached coroutine; the connection just ends.
        }
        closeNow();
        server_->connections.erase(slot);
        server_->ended();
    }

    // Closes both directions at once and cancels every open request's signal.
    void closeNow()
    {
        if (closed_)
            return;
        closed_ = true;
        // Signals first: whoever sees the connection end may look at them at once.
        watch_.cancelAll();
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        watchdog_.cancel();
        wake_.cancel();
    }

    // A request's head has arrived and its answer is not written yet.
    bool answering() const { return answering_; }

    // The next chunk of request `request`'s body, read when the handler asks.
    asio::awaitable<std::optional<std::string>> nextChunk(std::uint64_t request)
    {
        if (request != requestNo_ || !handling_)
            throw Error("the request's body is no longer available");
        if (!bodyAsked_) {
            bodyAsked_ = true;
            // A client that asked to be told before it sends the body hears it now.
            if (parser_.head().expectContinue && !messageComplete_ && !parser_.hasBody() && !closed_) {
                asio::error_code ec;
                co_await asio::async_write(socket_, asio::buffer(continueLine.data(), continueLine.size()),
                                           asio::redirect_error(asio::use_awaitable, ec));
                continueSent_ = !ec;
            }
        }
        for (;;) {
            if (parser_.hasBody())
                co_return parser_.takeBody();
            if (messageComplete_)
                co_return std::nullopt;
            if (malformed_)
                throw Error("the request body is malformed");
            if (closed_)
                throw asio::system_error(asio::error::connection_aborted);
            if (parse() == RequestParser::Step::failed) {
                malformed_ = true;
                continue;
            }
            if (parser_.hasBody() || messageComplete_)
                continue;
            if (inputEnded_)
                throw asio::system_error(asio::error::eof);
            co_await waitForInput();
        }
    }

private:
    asio::awaitable<void> run()
    {
        // stop() may have closed it before its coroutine first ran: no timer may outlive it then.
        if (closed_)
            co_return;
        armWatchdog(*watch_.deadline());
        startRead();
        while (!closed_) {
            const RequestParser::Step step = co_await nextHead();
            if (step == RequestParser::Step::failed) {
                co_await refuse();
                co_return;
            }
            if (step != RequestParser::Step::head)
                co_return; // input ended or the connection closed between requests

            // The head is the parser's until the next request begins: copy what the answer needs.
            const RequestParser::Head& head = parser_.head();
            const bool keepAlive = head.keepAlive;
            const bool withBody = head.method != "HEAD";
            const std::string_view keepAliveField = head.versionMinor == 0 ? "keep-alive" : "";
            ++requestNo_;
            messageComplete_ = bodyAsked_ = continueSent_ = false;
            // A request without a body ends right after its head, and framing the parser refuses (a
            // transfer coding it cannot read, a bad chunk that came with the head) shows now: such a
            // request never reaches the handler.
            if (parse() == RequestParser::Step::failed) {
                co_await refuse();
                co_return;
            }
            handling_ = answering_ = true;
            auto signal = watch_.requestHead();
            // Sent before the caller half-closed but read only after: that caller is gone as well.
            if (inputEnded_)
                signal->cancel();
            VoiceRequest request = VoiceResponder::request(
                head, std::make_unique<Body>(weak_from_this(), requestNo_), std::move(signal), here_);

            VoiceResponse response = co_await server_->responder->respond(std::move(request));
            handling_ = false;
            watch_.handlerDone(Clock::now());
            if (closed_)
                co_return;
            if (response.dropped)
                co_return; // the caller is gone: closed at once, nothing written

            // A body the client holds back until it hears "100 Continue" will not come: close.
            const bool bodyWithheld = !messageComplete_ && parser_.head().expectContinue && !continueSent_;
            // A server that is stopping answers the request in hand, and no more on this connection.
            const bool closing =
                response.close || !keepAlive || inputEnded_ || malformed_ || bodyWithheld || server_->stopping;
            const bool written = co_await answer(response, closing, withBody, closing ? "close" : keepAliveField);
            answering_ = false;
            if (!written)
                co_return;
            if (!messageComplete_ && !co_await drainBody()) {
                co_await linger();
                co_return;
            }
            if (pos_ == inbuf_.size() && inbuf_.capacity() > keptBuffer) {
                std::string().swap(inbuf_);
                pos_ = 0;
            }
        }
    }

    // Answers a request the parser refused with its status, then closes.
    asio::awaitable<void> refuse()
    {
        VoiceResponse refusal;
        refusal.status = parser_.failureStatus();
        co_await answer(refusal, true, true);
    }

    // Writes an answer; a closing one (also one whose own fields say "Connection: close") is followed
    // by a lingering close. False when the connection ended.
    asio::awaitable<bool> answer(const VoiceResponse& response, bool closing, bool withBody,
                                 std::string_view connection = "close")
    {
        const HTTPHeaders fields = VoiceResponder::fields(response, connection);
        if (const auto said = findHeader(fields, "connection"); said && Text::equalsAsciiIgnoringCase(*said, "close"))
            closing = true;
        const std::string bytes = encodeResponse(response, fields, withBody);
        asio::error_code ec;
        co_await asio::async_write(socket_, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
        if (ec || closed_)
            co_return false;
        watch_.responseEnd();
        if (!closing)
            co_return true;
        co_await linger();
        co_return false;
    }

    // Ends the sending side, then reads and drops input until the caller closes or lingerMs passed:
    // closing with unread input would reset the connection and could destroy the answer in flight.
    asio::awaitable<void> linger()
    {
        if (closed_)
            co_return;
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        const auto until = Clock::now() + std::chrono::milliseconds(HTTPServer::lingerMs);
        while (!closed_ && !inputEnded_ && Clock::now() < until) {
            inbuf_.clear();
            pos_ = 0;
            co_await waitForInput(until);
        }
        closeNow();
    }

    // Drops the rest of a body the handler did not read, so the next request can be parsed. False
    // when the body is too long or does not arrive whole.
    asio::awaitable<bool> drainBody()
    {
        std::size_t dropped = 0;
        while (!messageComplete_) {
            if (parse() == RequestParser::Step::failed)
                co_return false;
            dropped += parser_.takeBody().size();
            if (dropped > drainLimit)
                co_return false;
            if (messageComplete_)
                break;
            if (closed_ || inputEnded_)
                co_return false;
            co_await waitForInput();
        }
        co_return true;
    }

    asio::awaitable<RequestParser::Step> nextHead()
    {
        for (;;) {
            if (closed_)
                co_return RequestParser::Step::more;
            const RequestParser::Step step = parse();
            if (step != RequestParser::Step::more)
                co_return step;
            if (inputEnded_)
                co_return RequestParser::Step::more;
            co_await waitForInput();
        }
    }

    // Parses what has been read, up to the next head or message end.
    RequestParser::Step parse()
    {
        // Even without new bytes the parser is fed once: a message without a body ends right after
        // its head.
        do {
            const bool before = parser_.inMessage();
            const auto [step, used] = parser_.feed(std::string_view(inbuf_).substr(pos_));
            pos_ += used;
            if (!before && parser_.inMessage()) {
                watch_.requestBegin(Clock::now());
                deadlineMayBeEarlier();
            }
            switch (step) {
            case RequestParser::Step::more:
                break;
            case RequestParser::Step::end:
                messageComplete_ = true;
                watch_.requestEnd();
                startRead();
                return step;
            case RequestParser::Step::head:
            case RequestParser::Step::failed:
                startRead();
                return step;
            }
        } while (pos_ < inbuf_.size());
        startRead();
        return RequestParser::Step::more;
    }

    // Keeps one read outstanding unless enough is waiting for the parser.
    void startRead()
    {
        if (reading_ || closed_ || inputEnded_ || inbuf_.size() - pos_ >= readAhead)
            return;
        reading_ = true;
        socket_.async_read_some(asio::buffer(readBuf_),
                                [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                                    self->onRead(ec, n);
                                });
    }

    void onRead(const asio::error_code& ec, std::size_t n)
    {
        reading_ = false;
        if (closed_)
            return;
        if (ec == asio::error::eof) {
            // The caller shut its sending side: it is gone as far as open requests are concerned.
            inputEnded_ = true;
            watch_.cancelAll();
            wake_.cancel();
            return;
        }
        if (ec) {
            closeNow();
            return;
        }
        watch_.bytesRead(Clock::now());
        if (pos_ == inbuf_.size()) {
            inbuf_.clear();
            pos_ = 0;
        } else if (pos_ > inbuf_.size() / 2) {
            inbuf_.erase(0, pos_);
            pos_ = 0;
        }
        inbuf_.append(readBuf_.data(), n);
        wake_.cancel();
        startRead();
    }

    // Waits until input arrives, the input ends, the connection closes or `until` passes.
    asio::awaitable<void> waitForInput(Clock::time_point until = Clock::time_point::max())
    {
        startRead();
        if (closed_ || inputEnded_ || !reading_)
            co_return;
        wake_.expires_at(until);
        asio::error_code ignored;
        co_await wake_.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }

    // One timer per connection for both time-outs. It is moved only when the deadline comes earlier;
    // a later deadline is found when the timer fires and it is set again.
    void armWatchdog(Clock::time_point at)
    {
        watchdogAt_ = at;
        watchdog_.expires_at(at);
        watchdog_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (!ec)
                self->onWatchdog();
        });
    }

    void onWatchdog()
    {
        if (closed_)
            return;
        const auto now = Clock::now();
        const auto deadline = watch_.deadline();
        if (deadline && *deadline <= now) {
            closeNow();
            return;
        }
        // While an answer is produced there is no deadline: look again one idle period later.
        armWatchdog(deadline ? *deadline : now + server_->idleTimeout);
    }

    void deadlineMayBeEarlier()
    {
        const auto deadline = watch_.deadline();
        if (deadline && *deadline < watchdogAt_)
            armWatchdog(*deadline);
    }

    class Body : public BodySource {
    public:
        Body(std::weak_ptr<Connection> connection, std::uint64_t request)
            : connection_(std::move(connection))
            , request_(request)
        {
        }

        asio::awaitable<std::optional<std::string>> next() override
        {
            auto connection = connection_.lock();
            if (!connection)
                throw asio::system_error(asio::error::connection_aborted);
            co_return co_await connection->nextChunk(request_);
        }

    private:
        std::weak_ptr<Connection> connection_;
        std::uint64_t request_;
    };

    std::shared_ptr<HTTPServer::Impl> server_;
    tcp::socket socket_;
    asio::steady_timer watchdog_;
    asio::steady_timer wake_;
    Clock::time_point watchdogAt_;
    ConnectionWatch watch_;
    RequestParser parser_;
    std::array<char, readChunk> readBuf_;
    std::string inbuf_;
    std::size_t pos_ = 0; // bytes of inbuf_ the parser has taken
    std::uint64_t requestNo_ = 0;
    bool here_ = false;
    bool reading_ = false;
    bool inputEnded_ = false;
    bool closed_ = false;
    bool handling_ = false;
    bool answering_ = false; // from the head until the answer is written
    bool messageComplete_ = false;
    bool malformed_ = false;
    bool bodyAsked_ = false;
    bool continueSent_ = false;
};

} // namespace

asio::awaitable<void> HTTPServer::Impl::acceptLoop()
{
    auto self = shared_from_this();
    while (!stopping && acceptor && acceptor->is_open()) {
        asio::error_code ec;
        tcp::socket socket = co_await acceptor->async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (stopping)
            break;
        if (ec) {
            if (ec == asio::error::operation_aborted)
                break;
            // Out of descriptors, most likely: try again shortly instead of spinning.
            acceptPause->expires_after(acceptRetry);
            co_await acceptPause->async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        if (connections.size() >= maxConnections) {
            socket.close(ec);
            continue;
        }
        socket.set_option(tcp::no_delay(true), ec);
        auto connection = std::make_shared<Connection>(self, std::move(socket));
        connection->slot = connections.insert(connections.end(), connection.get());
        ++running;
        asio::co_spawn(acceptor->get_executor(), connection->serve(), asio::detached);
    }
    ended();
}

void HTTPServer::Impl::ended()
{
    --running;
    if (running == 0 && allEnded)
        allEnded->cancel();
}

void HTTPServer::Impl::stopAccepting()
{
    stopping = true;
    asio::error_code ignored;
    if (acceptor)
        acceptor->close(ignored);
    if (acceptPause)
        acceptPause->cancel();
    // Closing a connection never removes it from the list here: its coroutine does that later.
    for (Connection* connection : connections)
        if (!connection->answering())
            connection->closeNow();
}

void HTTPServer::Impl::closeAll()
{
    stopAccepting();
    for (Connection* connection : connections)
        connection->closeNow();
}

HTTPServer::HTTPServer(std::string host) : impl_(std::make_shared<Impl>(std::move(host))) {}

HTTPServer::~HTTPServer()
{
    impl_->closeAll();
}

const std::string& HTTPServer::host() const
{
    return impl_->host;
}

std::optional<int> HTTPServer::port() const
{
    return impl_->port;
}

std::size_t HTTPServer::connectionCount() const
{
    return impl_->connections.size();
}

std::string HTTPServer::describe(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&error);
        system && system->code() == std::errc::address_in_use)
        return "address already in use";
    const std::string_view text = error.what();
    if (text.find("Address already in use") != std::string_view::npos || text.find("EADDRINUSE") != std::string_view::npos)
        return "address already in use";
    return "bind failed";
}

asio::awaitable<int> HTTPServer::start(int port, VoiceHandler handler, std::int64_t idleTimeoutMs,
                                       std::int64_t requestTimeoutMs)
{
    Impl& s = *impl_;
    if (s.acceptor)
        throw Error("the HTTP server was started already");
    // A caller that vanishes mid-answer must cost an error code, never the process.
    std::signal(SIGPIPE, SIG_IGN);

    const auto executor = co_await asio::this_coro::executor;
    const std::string where = "cannot listen on " + s.host + ":" + std::to_string(port);
    tcp::acceptor acceptor(executor);
    try {
        if (port < 0 || port > 65535)
            throw Error("port out of range");
        tcp::endpoint endpoint;
        asio::error_code ec;
        const auto address = asio::ip::make_address(s.host, ec);
        if (!ec) {
            endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
        } else {
            tcp::resolver resolver(executor);
            const auto found = co_await resolver.async_resolve(s.host, std::to_string(port), asio::use_awaitable);
            if (found.empty())
                throw Error("no address for the host");
            endpoint = found.begin()->endpoint();
        }
        acceptor.open(endpoint.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(listenBacklog);
    } catch (const std::exception& e) {
        throw GatewayError(where + " (" + describe(e) + ")");
    }

    s.port = acceptor.local_endpoint().port();
    s.acceptor.emplace(std::move(acceptor));
    s.acceptPause.emplace(executor);
    s.allEnded.emplace(executor, asio::steady_timer::time_point::max());
    s.responder.emplace(std::move(handler));
    s.idleTimeout = WaitTime::clampMs(idleTimeoutMs);
    s.requestTimeout = WaitTime::clampMs(requestTimeoutMs);
    s.maxConnections = connectionCap();
    s.stopping = false;
    ++s.running;
    asio::co_spawn(executor, s.acceptLoop(), asio::detached);
    co_return *s.port;
}

asio::awaitable<void> HTTPServer::stop(std::int64_t graceMs)
{
    Impl& s = *impl_;
    if (!s.acceptor || s.stopping)
        co_return;
    // Questions already asked are answered rather than dropped as if their callers had hung up.
    s.stopAccepting();
    const auto graceEnd = asio::steady_timer::clock_type::now() + WaitTime::clampMs(graceMs);
    while (s.running > 0 && asio::steady_timer::clock_type::now() < graceEnd) {
        s.allEnded->expires_at(graceEnd);
        asio::error_code ignored;
        co_await s.allEnded->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
    s.closeAll();
    s.allEnded->expires_at(asio::steady_timer::time_point::max());
    while (s.running > 0) {
        asio::error_code ignored;
        co_await s.allEnded->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
}

} // namespace velmora
