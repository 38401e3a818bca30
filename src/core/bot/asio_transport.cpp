#include "core/bot/asio_transport.hpp"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <llhttp.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/ssl/error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "core/async/loop_post.hpp"
#include "core/async/wait_time.hpp"
#include "core/async/worker_pool.hpp"
#include "core/bot/tls_socket.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace velmora {

namespace {

using Kind = TransportError::Kind;
using Clock = std::chrono::steady_clock;
using tcp = asio::ip::tcp;

// One read of any connection: shared by all of them, since each read is parsed before the loop runs
// anything else (a TLS read is OpenSSL's, done at once once the socket is readable).
constexpr std::size_t sharedReceiveBytes = 16 * 1024;
// A request of up to this much goes out in one TLS record with its head; a larger body follows apart.
constexpr std::size_t tlsOneWriteBytes = 16 * 1024;
// What a response's status line and header fields may take, as libcurl allows.
constexpr std::size_t maxHeaderBytes = 300 * 1024;
// A body is reserved up front for its announced length up to this much; beyond, it grows as it comes.
constexpr std::size_t bodyReserveBytes = 64 * 1024;
// Idle connections kept per origin: enough for a thousand questions polling at once.
constexpr std::size_t idleKept = 1024;
// How long a host name's addresses are used before they are looked up again.
constexpr auto lookupKeptFor = std::chrono::seconds(60);
// Origins remembered (their idle connections and addresses); those in use are never forgotten.
constexpr std::size_t originsKept = 32;

struct Exchange;

// Addresses of one host name, looked up on the worker pool. The worker fills `endpoints` or
// `error`; everything else is touched on the loop only, after the worker's post.
struct Lookup {
    bool done = false;
    std::vector<tcp::endpoint> endpoints;
    std::string error;
    Clock::time_point finishedAt;
    std::vector<Exchange*> waiters;
};

struct Connection {
    explicit Connection(const asio::any_io_executor& ex) : socket(ex) {}

    // The TLS layer is told too: the descriptor's number may soon be another socket's.
    void close()
    {
        asio::error_code ignored;
        socket.close(ignored);
        if (tls)
            tls->forgetSocket();
    }

    tcp::socket socket; // non-blocking: reads and writes are tried at once, then awaited
    std::unique_ptr<TLSSocket> tls; // for https, from its handshake on
    Clock::time_point idleSince;
};

struct Origin {
    std::string key;        // "scheme://authority" exactly as the URLs write it
    bool tls = false;
    std::string host;       // without an IPv6 literal's brackets
    std::uint16_t port = 0;
    std::string hostHeader; // the authority as written, without user information
    std::optional<asio::ip::address> literal;
    TLSSession session; // the latest one this origin's server gave to resume
    std::deque<std::unique_ptr<Connection>> idle; // oldest first
    std::shared_ptr<Lookup> lookup;
};

enum class Stop {
    none,
    redirect,     // a 3xx arrived: refused at its header
    tooLarge,     // a 2xx body went past the request's limit
    errorBodyCut, // another status's body had all that is kept of it
    headerTooLarge,
    malformed,    // not HTTP, or HTTP that llhttp refuses
    failed,       // a callback's own work threw (out of memory): see `failure`
};

// One send, in its coroutine's frame.
struct Exchange {
    Exchange(AsioTransport::Impl& impl, const HTTPRequest& request);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The time limit ran out: end whatever the exchange waits for (it throws the time-out itself).
    void expire()
    {
        timedOut = true;
        if (waiter)
            waiter->cancel();
        if (conn)
            conn->close();
    }

    // Prepares for reading an answer.
    void beginAnswer();

    AsioTransport::Impl& impl;
    Exchange* prev = nullptr;
    Exchange* next = nullptr;
    Clock::time_point deadline;
    bool timedOut = false;
    std::size_t maxBodyBytes;
    bool head;

    std::unique_ptr<Connection> conn;
    std::unique_ptr<asio::steady_timer> waiter; // while a host name is looked up
    std::shared_ptr<Lookup> lookup;

    // The answer's parser: part of the exchange rather than of the connection, which may wait idle.
    llhttp_t parser{};
    HTTPResponse response;
    std::size_t limit = 0;
    std::size_t headerBytes = 0;
    std::size_t received = 0;
    std::size_t leftover = 0;
    bool naming = false; // a header's name is being read
    bool complete = false;
    Stop stop = Stop::none;
    std::exception_ptr failure;
};

Exchange& exchangeOf(llhttp_t* parser)
{
    return *static_cast<Exchange*>(parser->data);
}

// Runs a parser callback's work: nothing may unwind through llhttp's C frames. A failure is kept
// for the send, and the error return stops the parser.
template <class Work>
int guarded(llhttp_t* parser, Work work)
{
    Exchange& ex = exchangeOf(parser);
    try {
        return work(ex);
    } catch (...) {
        ex.failure = std::current_exception();
        ex.stop = Stop::failed;
        return -1;
    }
}

bool countHeader(Exchange& ex, std::size_t n)
{
    ex.headerBytes += n;
    if (ex.headerBytes <= maxHeaderBytes)
        return true;
    ex.stop = Stop::headerTooLarge;
    return false;
}

int onStatus(llhttp_t* parser, const char*, std::size_t n)
{
    return countHeader(exchangeOf(parser), n) ? 0 : -1;
}

int onHeaderField(llhttp_t* parser, const char* at, std::size_t n)
{
    return guarded(parser, [&](Exchange& ex) {
        if (!countHeader(ex, n))
            return -1;
        if (!ex.naming) {
            ex.response.headers.emplace_back();
            ex.naming = true;
        }
        ex.response.headers.back().first.append(at, n);
        return 0;
    });
}

int onHeaderValue(llhttp_t* parser, const char* at, std::size_t n)
{
    return guarded(parser, [&](Exchange& ex) {
        if (!countHeader(ex, n))
            return -1;
        ex.response.headers.back().second.append(at, n);
        return 0;
    });
}

int onHeaderValueComplete(llhttp_t* parser)
{
    Exchange& ex = exchangeOf(parser);
    ex.naming = false;
    std::string& value = ex.response.headers.back().second;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.back()))
        value.pop_back();
    const auto first = std::find_if_not(value.begin(), value.end(), blank);
    value.erase(value.begin(), first);
    return 0;
}

int onHeadersComplete(llhttp_t* parser)
{
    return guarded(parser, [&](Exchange& ex) {
        const int status = parser->status_code;
        if (status < 200) {
            ex.response.headers.clear(); // an interim answer: the final one follows
            return 0;
        }
        ex.response.status = status;
        if (status >= 300 && status <= 399) {
            ex.stop = Stop::redirect;
            return -1;
        }
        const bool success = status <= 299;
        ex.limit = success ? ex.maxBodyBytes : HTTPRequest::errorBodyBytes;
        if (ex.head)
            return 1; // no body follows, whatever the fields say
        if (parser->flags & F_CONTENT_LENGTH) {
            if (success && parser->content_length > ex.limit) {
                ex.stop = Stop::tooLarge;
                return -1;
            }
            ex.response.body.reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>(parser->content_length, std::min(ex.limit, bodyReserveBytes))));
        }
        return 0;
    });
}

int onBody(llhttp_t* parser, const char* at, std::size_t n)
{
    return guarded(parser, [&](Exchange& ex) {
        std::string& body = ex.response.body;
        const std::size_t room = ex.limit - std::min(body.size(), ex.limit);
        if (n <= room) {
            body.append(at, n);
            return 0;
        }
        if (ex.response.status <= 299) {
            ex.stop = Stop::tooLarge;
        } else {
            // Nobody reads such a body: the start is kept for a message, the rest is not waited for.
            body.append(at, room);
            ex.stop = Stop::errorBodyCut;
        }
        return -1;
    });
}

int onMessageComplete(llhttp_t* parser)
{
    Exchange& ex = exchangeOf(parser);
    if (parser->status_code < 200)
        return 0;
    ex.complete = true;
    return HPE_PAUSED; // what follows belongs to no answer of ours
}

const llhttp_settings_t& parserSettings()
{
    static const llhttp_settings_t settings = [] {
        llhttp_settings_t s;
        llhttp_settings_init(&s);
        s.on_status = onStatus;
        s.on_header_field = onHeaderField;
        s.on_header_value = onHeaderValue;
        s.on_header_value_complete = onHeaderValueComplete;
        s.on_headers_complete = onHeadersComplete;
        s.on_body = onBody;
        s.on_message_complete = onMessageComplete;
        return s;
    }();
    return settings;
}

void Exchange::beginAnswer()
{
    llhttp_init(&parser, HTTP_RESPONSE, &parserSettings());
    parser.data = this;
    response = HTTPResponse{};
    limit = maxBodyBytes;
    headerBytes = 0;
    received = 0;
    leftover = 0;
    naming = false;
    complete = false;
    stop = Stop::none;
}

// Feeds `n` bytes to the parser; true once the answer is read or reading it must stop.
bool parse(Exchange& ex, const char* data, std::size_t n)
{
    ex.received += n;
    const llhttp_errno_t err = llhttp_execute(&ex.parser, data, n);
    if (err == HPE_OK)
        return false;
    if (ex.complete) {
        ex.leftover = static_cast<std::size_t>(data + n - llhttp_get_error_pos(&ex.parser));
        return true;
    }
    if (ex.stop == Stop::none)
        ex.stop = Stop::malformed;
    return true;
}

bool endsLikeEOF(const asio::error_code& ec)
{
    return ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
}

// The request's target and the origin part of its URL, cut without copying.
struct Target {
    std::string_view originKey;
    std::string_view pathAndQuery; // empty, or starting with "/" or "?"
};

std::optional<Target> cutURL(std::string_view url)
{
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    const auto authorityEnd = url.find_first_of("/?#", schemeEnd + 3);
    Target t;
    t.originKey = url.substr(0, authorityEnd);
    if (authorityEnd != std::string_view::npos) {
        std::string_view rest = url.substr(authorityEnd);
        rest = rest.substr(0, rest.find('#')); // a fragment is never sent
        // What would break the request line (controls, spaces, bytes outside ASCII) is refused.
        for (const char c : rest)
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                return std::nullopt;
        t.pathAndQuery = rest;
    }
    return t;
}

[[noreturn]] void failNetwork(const HTTPRequest& request, const std::string& detail)
{
    throw TransportError::failed(Kind::network, request, detail);
}

tcp::socket::wait_type waitFor(TLSSocket::Want want)
{
    return want == TLSSocket::Want::write ? tcp::socket::wait_write : tcp::socket::wait_read;
}

// Writes through TLS what it takes at once; the bytes written.
std::size_t writeTLSNow(TLSSocket& tls, std::string_view bytes, TLSSocket::Result& last)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        last = tls.write(bytes.data() + written, bytes.size() - written);
        if (last.want != TLSSocket::Want::nothing || last.error)
            break;
        written += last.bytes;
    }
    return written;
}

// Writes through TLS what it takes at once of the head and the body, a small body in the head's
// record; the bytes of the two written, and what the rest waits for. Out of line: inlined, its
// locals would take room in every send's frame.
[[gnu::noinline]] std::size_t writeTLSAtOnce(TLSSocket& tls, std::string& head, std::string_view body, asio::error_code& ec,
                           TLSSocket::Want& want)
{
    TLSSocket::Result last;
    std::size_t written = 0;
    if (body.size() <= tlsOneWriteBytes) {
        const std::size_t headBytes = head.size();
        head.append(body);
        written = writeTLSNow(tls, head, last);
        head.resize(headBytes);
    } else {
        written = writeTLSNow(tls, head, last);
        if (written == head.size())
            written += writeTLSNow(tls, body, last);
    }
    ec = last.error;
    want = last.want;
    return written;
}

// The paths a plain request seldom or never takes have frames of their own, so that the frame of
// every send in flight stays small.

// Writes what the socket did not take at once, from `written` bytes into the head and the body on.
// The rest of the head is copied before anything is awaited (its buffer is every send's); the body
// is the caller's, alive for the whole send.
asio::awaitable<asio::error_code> writeRest(Connection& conn, const std::string& head, std::size_t written,
                                            std::string_view body, TLSSocket::Want want)
{
    // A TLS write taken up again must offer the bytes its record was made of: a small body went in
    // the head's record, so it is copied with it.
    const bool together = !conn.tls || body.size() <= tlsOneWriteBytes;
    std::string rest = written < head.size() ? head.substr(written) : std::string();
    body.remove_prefix(written - std::min(written, head.size()));
    if (together) {
        rest.append(body);
        body = {};
    }
    asio::error_code ec;
    if (!conn.tls) {
        co_await asio::async_write(conn.socket, asio::buffer(rest), asio::redirect_error(asio::use_awaitable, ec));
        co_return ec;
    }
    for (std::string_view part : {std::string_view(rest), body}) {
        while (!part.empty()) {
            if (want != TLSSocket::Want::nothing) {
                co_await conn.socket.async_wait(waitFor(want), asio::redirect_error(asio::use_awaitable, ec));
                if (ec)
                    co_return ec;
            }
            TLSSocket::Result last;
            part.remove_prefix(writeTLSNow(*conn.tls, part, last));
            if (last.error)
                co_return last.error;
            want = last.want;
        }
    }
    co_return ec;
}

} // namespace

struct AsioTransport::Impl : std::enable_shared_from_this<Impl> {
    Impl(asio::io_context& l, Clock::duration keepIdleFor)
        : loop(l), watchdog(l), idleFor(keepIdleFor), trimmer(l), receive(std::make_unique<char[]>(sharedReceiveBytes))
    {
    }

    asio::io_context& loop;
    // One timer for the time limits of all exchanges, armed for the earliest while any runs.
    asio::steady_timer watchdog;
    bool watchdogArmed = false;
    Clock::time_point watchdogDue;
    std::uint64_t watchdogRound = 0;
    Exchange* active = nullptr;

    // How long a connection is kept idle, and one timer that closes those past it, armed while any is
    // kept (until its next round finds none).
    const Clock::duration idleFor;
    asio::steady_timer trimmer;
    bool trimmerArmed = false;

    std::vector<std::shared_ptr<Origin>> origins;
    std::unique_ptr<TLSContext> tlsContext; // made for the first https origin
    std::unique_ptr<char[]> receive;
    std::string head; // the request head being written, reused by every send

    void track(Exchange& ex)
    {
        ex.next = active;
        if (active)
            active->prev = &ex;
        active = &ex;
        if (!watchdogArmed || ex.deadline < watchdogDue)
            armWatchdog(ex.deadline);
    }

    void untrack(Exchange& ex)
    {
        if (ex.prev)
            ex.prev->next = ex.next;
        else if (active == &ex)
            active = ex.next;
        if (ex.next)
            ex.next->prev = ex.prev;
        ex.prev = ex.next = nullptr;
        // Nothing to time: an armed timer would keep an otherwise idle loop running.
        if (!active && watchdogArmed) {
            watchdogArmed = false;
            ++watchdogRound;
            watchdog.cancel();
        }
    }

    void armWatchdog(Clock::time_point due)
    {
        watchdogArmed = true;
        watchdogDue = due;
        const std::uint64_t round = ++watchdogRound;
        watchdog.expires_at(due);
        watchdog.async_wait([weak = weak_from_this(), round](const asio::error_code& ec) {
            if (ec)
                return;
            if (auto me = weak.lock(); me && me->watchdogRound == round)
                me->patrol();
        });
    }

    void patrol()
    {
        watchdogArmed = false;
        const auto now = Clock::now();
        auto earliest = Clock::time_point::max();
        for (Exchange* ex = active; ex; ex = ex->next) {
            if (ex->timedOut)
                continue;
            if (ex->deadline <= now)
                ex->expire();
            else
                earliest = std::min(earliest, ex->deadline);
        }
        if (earliest != Clock::time_point::max())
            armWatchdog(earliest);
    }

    TLSContext& tls()
    {
        if (!tlsContext) {
            try {
                tlsContext = std::make_unique<TLSContext>();
            } catch (const std::system_error& e) {
                throw TransportError(Kind::network, std::string("HTTP request failed: cannot set up TLS: ") + e.code().message());
            }
        }
        return *tlsContext;
    }

    std::shared_ptr<Origin> originOf(const HTTPRequest& request, Target& target)
    {
        const auto cut = cutURL(request.url);
        if (!cut)
            failNetwork(request, "bad URL");
        target = *cut;
        for (const auto& origin : origins)
            if (origin->key == target.originKey)
                return origin;

        const auto parts = Url::split(target.originKey);
        // A user name and password in the URL are never sent.
        if (!parts || parts->userInfo || parts->host.empty())
            failNetwork(request, "bad URL");
        auto origin = std::make_shared<Origin>();
        origin->key = std::string(target.originKey);
        origin->tls = Text::equalsAsciiIgnoringCase(parts->scheme, "https");
        origin->host = std::string(parts->bareHost());
        origin->port = parts->port.value_or(origin->tls ? 443 : 80);
        origin->hostHeader = parts->host + (parts->port ? ":" + std::to_string(*parts->port) : "");
        asio::error_code ec;
        const auto address = asio::ip::make_address(origin->host, ec);
        if (!ec)
            origin->literal = address;
        if (origin->tls)
            tls();
        if (origins.size() >= originsKept)
            std::erase_if(origins, [](const std::shared_ptr<Origin>& o) { return o.use_count() == 1; });
        origins.push_back(origin);
        return origin;
    }

    // The newest kept connection of `origin` that is still open, or none.
    std::unique_ptr<Connection> takeIdle(Origin& origin)
    {
        const auto now = Clock::now();
        while (!origin.idle.empty()) {
            std::unique_ptr<Connection> c = std::move(origin.idle.back());
            origin.idle.pop_back();
            if (now - c->idleSince >= idleFor) {
                origin.idle.clear(); // the rest are older still
                return nullptr;
            }
            if (!isIdleClosed(*c))
                return c;
        }
        return nullptr;
    }

    // Whether a kept connection is of no use any more: closed or reset by the server, or bringing
    // what nobody asked for. A TLS one may rather have received session tickets, read here.
    bool isIdleClosed(Connection& c)
    {
        char byte;
        const ssize_t n = ::recv(c.socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK;
        if (n == 0 || !c.tls)
            return true;
        return c.tls->read(receive.get(), sharedReceiveBytes).want != TLSSocket::Want::read;
    }

    void keep(Origin& origin, std::unique_ptr<Connection> c)
    {
        const auto now = Clock::now();
        c->idleSince = now;
        if (c->tls)
            c->tls->releaseBuffers(); // OpenSSL keeps its read buffer after the last record until its next read
        origin.idle.push_back(std::move(c));
        while (!origin.idle.empty() && (origin.idle.size() > idleKept || now - origin.idle.front()->idleSince >= idleFor))
            origin.idle.pop_front();
        if (!trimmerArmed)
            armTrimmer(now + idleFor); // nothing else is kept while no timer is armed
    }

    void armTrimmer(Clock::time_point due)
    {
        trimmerArmed = true;
        trimmer.expires_at(due);
        const auto work = loop.get_executor();
        trimmer.async_wait([weak = weak_from_this(), work](const asio::error_code& ec) {
            work.on_work_started(); // what the wait gave back, taken again before the loop counts it done
            if (const auto me = weak.lock(); me && !ec)
                me->trim();
        });
        // Kept connections must not keep the loop running: a loop with nothing else to do ends (and a
        // later run fires the timer), as if no timer were armed.
        work.on_work_finished();
    }

    // Closes every kept connection past its time, and waits for the next one's.
    void trim()
    {
        trimmerArmed = false;
        const auto now = Clock::now();
        auto next = Clock::time_point::max();
        for (const auto& origin : origins) {
            auto& idle = origin->idle;
            while (!idle.empty() && now - idle.front()->idleSince >= idleFor)
                idle.pop_front();
            if (!idle.empty())
                next = std::min(next, idle.front()->idleSince + idleFor);
        }
        if (next != Clock::time_point::max())
            armTrimmer(next);
    }

    void writeHead(const HTTPRequest& request, const Origin& origin, std::string_view pathAndQuery)
    {
        head.clear();
        head += request.method;
        head += ' ';
        if (pathAndQuery.empty() || pathAndQuery.front() == '?')
            head += '/';
        head += pathAndQuery;
        head += " HTTP/1.1\r\n";
        // Names the transport adds or frames itself, told apart by length before they are compared.
        const auto is = [](std::string_view name, std::string_view wanted) {
            return name.size() == wanted.size() && Text::equalsAsciiIgnoringCase(name, wanted);
        };
        bool hasHost = false;
        bool hasAccept = false;
        for (const auto& [name, value] : request.headers) {
            hasHost = hasHost || is(name, "host");
            hasAccept = hasAccept || is(name, "accept");
        }
        if (!hasHost) {
            head += "Host: ";
            head += origin.hostHeader;
            head += "\r\n";
        }
        if (!hasAccept)
            head += "Accept: */*\r\n";
        for (const auto& [name, value] : request.headers) {
            // The body's framing is the transport's own.
            if (is(name, "content-length") || is(name, "transfer-encoding"))
                continue;
            head += name;
            head += value.empty() ? ":" : ": ";
            head += value;
            head += "\r\n";
        }
        if (request.body) {
            head += "Content-Length: ";
            head += std::to_string(request.body->size());
            head += "\r\n";
        } else if (request.method == "POST") {
            head += "Content-Length: 0\r\n";
        }
        head += "\r\n";
    }

    // Fails as the time limit, the caller's cancel or a network failure, whichever ended `ec`.
    [[noreturn]] void fail(const Exchange& ex, const HTTPRequest& request, const asio::error_code& ec,
                           const std::string& what)
    {
        if (ex.timedOut)
            throw TransportError::timedOut(request);
        if (ec == asio::error::operation_aborted)
            throw asio::system_error(asio::error::operation_aborted);
        failNetwork(request, what + ": " + ec.message());
    }

    asio::awaitable<std::vector<tcp::endpoint>> addresses(Exchange& ex, Origin& origin, const HTTPRequest& request)
    {
        if (origin.literal)
            co_return std::vector<tcp::endpoint>{tcp::endpoint(*origin.literal, origin.port)};
        auto& lookup = origin.lookup;
        const bool stale = lookup && lookup->done && (!lookup->error.empty() || Clock::now() - lookup->finishedAt > lookupKeptFor);
        if (!lookup || stale) {
            lookup = std::make_shared<Lookup>();
            // getaddrinfo blocks: it runs on the pool, and the loop counts it as work until it is back.
            asio::post(WorkerPool::pool(), [lookup, host = origin.host, port = std::to_string(origin.port),
                                            busy = asio::make_work_guard(loop)] {
                addrinfo hints{};
                hints.ai_family = AF_UNSPEC;
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* found = nullptr;
                if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
                    lookup->error = ::gai_strerror(rc);
                } else {
                    for (addrinfo* a = found; a; a = a->ai_next) {
                        tcp::endpoint endpoint;
                        if (a->ai_addrlen <= endpoint.capacity()) {
                            std::memcpy(endpoint.data(), a->ai_addr, a->ai_addrlen);
                            endpoint.resize(a->ai_addrlen);
                            lookup->endpoints.push_back(endpoint);
                        }
                    }
                    ::freeaddrinfo(found);
                    if (lookup->endpoints.empty())
                        lookup->error = "no address";
                }
                LoopPost::post(busy.get_executor(), [lookup] {
                    lookup->done = true;
                    lookup->finishedAt = Clock::now();
                    for (Exchange* waiting : lookup->waiters)
                        waiting->waiter->cancel();
                    lookup->waiters.clear();
                });
            });
        }
        if (!lookup->done) {
            ex.lookup = lookup;
            ex.waiter = std::make_unique<asio::steady_timer>(loop, Clock::time_point::max());
            lookup->waiters.push_back(&ex);
            asio::error_code ec;
            co_await ex.waiter->async_wait(asio::redirect_error(asio::use_awaitable, ec));
            std::erase(ex.lookup->waiters, &ex);
            ex.waiter.reset();
            const auto found = std::move(ex.lookup);
            if (!found->done)
                fail(ex, request, asio::error::operation_aborted, "lookup");
            if (!found->error.empty())
                failNetwork(request, "cannot find host " + origin.host + ": " + found->error);
            co_return found->endpoints;
        }
        if (!lookup->error.empty())
            failNetwork(request, "cannot find host " + origin.host + ": " + lookup->error);
        co_return lookup->endpoints;
    }

    // A new connection for `ex`: connected and, for https, through its verified handshake.
    asio::awaitable<void> open(Exchange& ex, Origin& origin, const HTTPRequest& request)
    {
        const std::vector<tcp::endpoint> endpoints = co_await addresses(ex, origin, request);
        ex.conn = std::make_unique<Connection>(loop.get_executor());
        tcp::socket& socket = ex.conn->socket;
        asio::error_code ec;
        for (const auto& endpoint : endpoints) {
            socket.close(ec);
            socket.open(endpoint.protocol(), ec);
            if (ec)
                continue;
            co_await socket.async_connect(endpoint, asio::redirect_error(asio::use_awaitable, ec));
            if (!ec || ex.timedOut || ec == asio::error::operation_aborted)
                break;
        }
        if (ec)
            fail(ex, request, ec, "cannot connect to " + origin.host);
        socket.set_option(tcp::no_delay(true), ec);
        socket.non_blocking(true, ec);
        if (ec)
            fail(ex, request, ec, "cannot use the connection");
        if (!origin.tls)
            co_return;
        ex.conn->tls = std::make_unique<TLSSocket>(tls(), socket.native_handle());
        TLSSocket& tlsSocket = *ex.conn->tls;
        if (!tlsSocket.expect(origin.host, origin.literal.has_value()))
            failNetwork(request, "TLS: cannot check the host name");
        tlsSocket.resume(origin.session);
        for (;;) {
            const TLSSocket::Result step = tlsSocket.handshake();
            if (step.error) {
                origin.session.clear();
                fail(ex, request, step.error, "TLS");
            }
            if (step.want == TLSSocket::Want::nothing)
                co_return;
            co_await socket.async_wait(waitFor(step.want), asio::redirect_error(asio::use_awaitable, ec));
            if (ec)
                fail(ex, request, ec, "TLS");
        }
    }
};

namespace {

Exchange::Exchange(AsioTransport::Impl& impl, const HTTPRequest& request)
    : impl(impl)
    , deadline(Clock::now() + WaitTime::clampMs(request.timeoutMs))
    , maxBodyBytes(request.maxBodyBytes)
    , head(request.method == "HEAD")
{
    impl.track(*this);
}

Exchange::~Exchange()
{
    impl.untrack(*this);
    if (lookup)
        std::erase(lookup->waiters, this);
}

} // namespace

AsioTransport::AsioTransport(asio::io_context& loop, std::chrono::milliseconds keepIdleFor)
    : impl_(std::make_shared<Impl>(loop, keepIdleFor))
{
}

AsioTransport::~AsioTransport() = default;

asio::awaitable<HTTPResponse> AsioTransport::send(HTTPRequest request)
{
    checkHTTPRequest(request);

    auto impl = impl_; // the transport's state lives while any send does
    Exchange ex(*impl, request);
    Target target;
    const std::shared_ptr<Origin> origin = impl->originOf(request, target);
    const std::string_view body = request.body ? std::string_view(*request.body) : std::string_view();

    // A kept connection the server closed meanwhile fails before any answer: then once more, anew.
    for (int attempt = 0;; ++attempt) {
        const bool reused = attempt == 0 && (ex.conn = impl->takeIdle(*origin)) != nullptr;
        if (!ex.conn)
            co_await impl->open(ex, *origin, request);
        Connection& conn = *ex.conn;
        const bool tls = conn.tls != nullptr;

        // Written at once where the socket takes it; what it does not take is copied and awaited.
        impl->writeHead(request, *origin, target.pathAndQuery);
        asio::error_code ec;
        auto want = TLSSocket::Want::nothing; // what TLS waits for, writing and then reading
        std::size_t written = 0;
        if (tls) {
            written = writeTLSAtOnce(*conn.tls, impl->head, body, ec, want);
        } else {
            const std::array<asio::const_buffer, 2> both{asio::buffer(impl->head), asio::buffer(body)};
            written = conn.socket.write_some(both, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again)
                ec = {};
        }
        if (!ec && written < impl->head.size() + body.size())
            ec = co_await writeRest(conn, impl->head, written, body, want);
        if (ec) {
            if (reused && !ex.timedOut && ec != asio::error::operation_aborted) {
                ex.conn.reset();
                continue;
            }
            impl->fail(ex, request, ec, "cannot send the request");
        }

        // Readiness first, then the bytes into the shared buffer, parsed before anything else runs.
        ex.beginAnswer();
        bool more = tls && conn.tls->mayRead(); // the socket, or OpenSSL, may hold more than was read
        want = TLSSocket::Want::nothing;
        for (;;) {
            if (!more) {
                co_await conn.socket.async_wait(waitFor(want), asio::redirect_error(asio::use_awaitable, ec));
                if (ec)
                    break;
            }
            std::size_t n = 0;
            if (tls) {
                const TLSSocket::Result step = conn.tls->read(impl->receive.get(), sharedReceiveBytes);
                want = step.want;
                if (want != TLSSocket::Want::nothing) {
                    more = false;
                    continue;
                }
                ec = step.error;
                n = step.bytes;
                more = conn.tls->mayRead();
            } else {
                n = conn.socket.read_some(asio::buffer(impl->receive.get(), sharedReceiveBytes), ec);
                if (ec == asio::error::would_block || ec == asio::error::try_again) {
                    ec = {};
                    more = false;
                    continue;
                }
                more = n == sharedReceiveBytes;
            }
            if (ec)
                break;
            if (parse(ex, impl->receive.get(), n))
                break;
        }
        if (ec && endsLikeEOF(ec)) {
            // An answer without a length ends with the connection.
            llhttp_finish(&ex.parser);
            if (!ex.complete && ex.stop == Stop::none && ex.received != 0)
                failNetwork(request, "the connection closed in the middle of the answer");
        }
        if (ex.failure)
            std::rethrow_exception(ex.failure);
        if (ex.complete) {
            if (tls)
                conn.tls->keepSession(origin->session);
            HTTPResponse response = std::move(ex.response);
            if (!endsLikeEOF(ec) && ex.leftover == 0 && llhttp_should_keep_alive(&ex.parser))
                impl->keep(*origin, std::move(ex.conn));
            co_return response;
        }
        switch (ex.stop) {
        case Stop::redirect:
            throw TransportError::redirectRefused(request, ex.response.status);
        case Stop::tooLarge:
            throw TransportError::responseTooLarge(request);
        case Stop::errorBodyCut:
            co_return std::move(ex.response); // what is kept of it is the whole answer the caller gets
        case Stop::headerTooLarge:
            failNetwork(request, "the answer's header is too large");
        case Stop::malformed:
            failNetwork(request, std::string("not an HTTP answer (") + llhttp_errno_name(llhttp_get_errno(&ex.parser)) + ")");
        case Stop::failed:
        case Stop::none:
            break;
        }
        if (reused && ex.received == 0 && !ex.timedOut && ec != asio::error::operation_aborted) {
            ex.conn.reset();
            continue;
        }
        if (endsLikeEOF(ec))
            failNetwork(request, "the connection closed before the answer");
        impl->fail(ex, request, ec, "cannot read the answer");
    }
}

} // namespace velmora
