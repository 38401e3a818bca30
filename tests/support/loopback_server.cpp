#include "support/loopback_server.hpp"
#include "core/bot/http_transport.hpp"

#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>
#include <llhttp.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

namespace velmora::test {

// The client's header list, so the client's header lookup serves here too.
static_assert(std::is_same_v<Headers, HTTPHeaders>);

namespace {

using asio::ip::tcp;

struct Parsed {
    ReceivedRequest request;
    bool keepAlive = true;
};

// One connection: the llhttp parser collects complete requests, answered in order.
struct Connection {
    // The parser keeps pointers to `settings` and, through `data`, to this object, so a connection
    // must stay at one address; `accept` creates it in a shared_ptr.
    explicit Connection(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor())
    {
        llhttp_settings_init(&settings);
        settings.on_message_begin = [](llhttp_t* p) {
            auto* c = self(p);
            c->current = Parsed{};
            c->field.clear();
            c->value.clear();
            c->inValue = false;
            return 0;
        };
        // llhttp may hand over a URL, header or body in several pieces when it spans reads, so
        // these callbacks append.
        settings.on_url = [](llhttp_t* p, const char* at, std::size_t n) {
            self(p)->current.request.target.append(at, n);
            return 0;
        };
        settings.on_header_field = [](llhttp_t* p, const char* at, std::size_t n) {
            auto* c = self(p);
            // A name arriving after a value means that the previous header is finished. Further
            // pieces of the same name come with `inValue` still false and are joined.
            if (c->inValue)
                c->pushHeader();
            c->field.append(at, n);
            return 0;
        };
        settings.on_header_value = [](llhttp_t* p, const char* at, std::size_t n) {
            auto* c = self(p);
            c->inValue = true;
            c->value.append(at, n);
            return 0;
        };
        settings.on_headers_complete = [](llhttp_t* p) {
            auto* c = self(p);
            // No further name follows the last header to push it, so it is pushed here, even if
            // its value was empty.
            if (c->inValue || !c->field.empty())
                c->pushHeader();
            c->current.request.method = llhttp_method_name(static_cast<llhttp_method_t>(p->method));
            return 0;
        };
        settings.on_body = [](llhttp_t* p, const char* at, std::size_t n) {
            self(p)->current.request.body.append(at, n);
            return 0;
        };
        settings.on_message_complete = [](llhttp_t* p) {
            auto* c = self(p);
            // Asked now because the parser goes on to the next message on the same connection.
            c->current.keepAlive = llhttp_should_keep_alive(p) != 0;
            // One read may complete several pipelined requests, hence a list.
            c->complete.push_back(std::move(c->current));
            return 0;
        };
        llhttp_init(&parser, HTTP_REQUEST, &settings);
        // Set after `llhttp_init`, which clears the parser.
        parser.data = this;
    }

    static Connection* self(llhttp_t* p) { return static_cast<Connection*>(p->data); }

    void pushHeader()
    {
        current.request.headers.emplace_back(std::move(field), std::move(value));
        // A moved-from string has an unspecified value, so both are emptied before the next header
        // is appended.
        field.clear();
        value.clear();
        inValue = false;
    }

    // Ends whatever `serve` is waiting for: a pending read or write fails, and a delay is cut
    // short. Errors are ignored, since the peer may be gone and the destructor may have closed the
    // connection before `serve` does.
    void close()
    {
        asio::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        timer.cancel();
    }

    tcp::socket socket;
    asio::steady_timer timer;
    llhttp_settings_t settings{};
    llhttp_t parser{};
    Parsed current;
    std::string field, value;
    bool inValue = false;
    std::list<Parsed> complete;
};

std::string reason(int status)
{
    static const std::map<int, const char*> names = {
        {200, "OK"}, {201, "Created"}, {204, "No Content"}, {301, "Moved Permanently"}, {302, "Found"},
        {307, "Temporary Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"},
        {404, "Not Found"}, {413, "Content Too Large"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
    };
    auto it = names.find(status);
    return it == names.end() ? "Status" : it->second;
}

// A streamed body whose script gives its own Content-Length is sent raw instead.
bool chunked(const ScriptedResponse& r)
{
    return r.chunks && !findHeader(r.headers, "content-length");
}

// `head`: the answer to a HEAD request, which has the body's length but not the body. A streamed
// body (`chunks`) is not part of it.
std::string encode(const ScriptedResponse& r, bool keepAlive, bool head = false)
{
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers)
        out += name + ": " + value + "\r\n";
    // These statuses carry no body, so no length is added and `body` is not sent.
    const bool bodyless = r.status < 200 || r.status == 204 || r.status == 304;
    if (chunked(r))
        out += "Transfer-Encoding: chunked\r\n";
    else if (!bodyless && !findHeader(r.headers, "content-length"))
        out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    if (!keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    // A streamed body is left to `stream`, which runs after these bytes are written.
    if (!bodyless && !head && !r.chunks)
        out += r.body;
    return out;
}

std::string describe(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

} // namespace

std::string ReceivedRequest::path() const
{
    return target.substr(0, target.find('?'));
}

std::optional<std::string> ReceivedRequest::header(std::string_view name) const
{
    return findHeader(headers, name);
}

// `ctx` is declared first and so destroyed last, after the acceptor and the connections, whose
// sockets and timers depend on it.
struct LoopbackServer::Impl {
    asio::io_context ctx;
    tcp::acceptor acceptor{ctx};
    std::thread thread;
    std::list<std::shared_ptr<Connection>> connections; // server thread only
    bool stopping = false;                               // server thread only

    mutable std::mutex lock;
    mutable std::condition_variable arrived;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::map<std::pair<std::string, std::string>, Handler> prefixRoutes;
    std::vector<ReceivedRequest> received;

    ScriptedResponse answer(const ReceivedRequest& request)
    {
        Handler handler;
        {
            std::lock_guard guard(lock);
            // Recorded before routing, so requests that no route matches are counted as well.
            received.push_back(request);
            auto it = routes.find({request.method, request.path()});
            // The handler is copied, so it runs without the lock and may itself call `requests()`
            // or add routes.
            if (it != routes.end())
                handler = it->second;
            // Otherwise the longest matching prefix route.
            const bool exact = static_cast<bool>(handler);
            std::size_t best = 0;
            for (const auto& [key, h] : prefixRoutes) {
                const auto& [method, prefix] = key;
                // Prefixes are compared by characters, not path segments: "/a" also matches "/ab".
                // For "/a/b/c", "/a/b" wins over "/a". The >= lets an empty prefix match while
                // `best` is still 0.
                if (!exact && method == request.method && request.path().starts_with(prefix)
                    && prefix.size() >= best) {
                    best = prefix.size();
                    handler = h;
                }
            }
        }
        // Waiters wake before the handler runs, so `waitForRequests` returning does not mean that
        // the answer was sent.
        arrived.notify_all();
        if (!handler)
            return ScriptedResponse{404, {{"Content-Type", "text/plain"}}, "no route"};
        try {
            return handler(request);
        } catch (...) {
            // A fault of the test's own script must not pass for a client that waits in vain.
            const std::string what = describe(std::current_exception());
            ADD_FAILURE() << "the loopback server's handler for " << request.method << " " << request.path()
                          << " threw: " << what;
            ScriptedResponse failed{500, {{"Content-Type", "text/plain"}}, "handler failed: " + what};
            failed.closeAfterAnswer = true;
            return failed;
        }
    }

    asio::awaitable<void> accept()
    {
        while (!stopping) {
            asio::error_code ec;
            tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                // Closing the acceptor aborts the pending accept, which ends this coroutine; after
                // other errors it accepts again.
                if (stopping || ec == asio::error::operation_aborted)
                    co_return;
                continue;
            }
            auto connection = std::make_shared<Connection>(std::move(socket));
            // The list lets the destructor reach open connections; `serve` holds a share of its
            // own and removes the entry when it ends.
            connections.push_back(connection);
            asio::co_spawn(ctx, serve(connection), asio::detached);
        }
    }

    // Sends a streamed body until its source ends, the client goes or the server stops.
    asio::awaitable<void> stream(Connection& c, const ScriptedResponse& response, asio::error_code& ec)
    {
        const bool inChunks = chunked(response);
        while (!ec && !stopping) {
            std::optional<std::string> piece = response.chunks();
            // An empty piece is skipped because a chunk of size zero would mark the end of the
            // body.
            if (piece && piece->empty())
                continue;
            std::string bytes;
            if (!inChunks) {
                // The end of an unchunked body needs no marker; the length header tells the client
                // where it stops.
                if (!piece)
                    co_return;
                bytes = std::move(*piece);
            } else if (!piece) {
                bytes = "0\r\n\r\n";
            } else {
                char size[20];
                // Chunk sizes are hexadecimal: 26 bytes give "1a". Sixteen digits, the line end
                // and the terminator take 19 of the 20 characters.
                std::snprintf(size, sizeof size, "%zx\r\n", piece->size());
                bytes = size + *piece + "\r\n";
            }
            co_await asio::async_write(c.socket, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
            if (!piece)
                co_return;
        }
        // Reached without an error only when the server stops midway. The error makes `serve`
        // close the connection, as the body was left unfinished.
        if (!ec)
            ec = asio::error::operation_aborted;
    }

    asio::awaitable<void> serve(std::shared_ptr<Connection> c)
    {
        char buffer[16384];
        for (;;) {
            asio::error_code ec;
            const std::size_t n =
                co_await c->socket.async_read_some(asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
            // A client that closes its side also shows up as an error here.
            if (ec || stopping)
                break;
            // Bytes that are not HTTP get a 400 and end the connection, since the parser cannot
            // continue after an error.
            if (llhttp_execute(&c->parser, buffer, n) != HPE_OK) {
                const std::string bad = encode({400, {}, "bad request"}, false);
                co_await asio::async_write(c->socket, asio::buffer(bad), asio::redirect_error(asio::use_awaitable, ec));
                break;
            }
            bool open = true;
            while (open && !c->complete.empty()) {
                Parsed parsed = std::move(c->complete.front());
                c->complete.pop_front();
                const ScriptedResponse response = answer(parsed.request);
                if (response.delay.count() > 0) {
                    c->timer.expires_after(response.delay);
                    // Other connections are served meanwhile. Shutdown cancels the timer, and
                    // `stopping` then prevents the answer from being sent.
                    co_await c->timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                    if (stopping)
                        open = false;
                }
                // Checked after the delay, so a script can hold a request first and then drop it.
                if (!open || response.closeWithoutAnswer) {
                    open = false;
                    break;
                }
                // Stays open only if the client's request allows it and the script does not ask to
                // close.
                const bool keepAlive = parsed.keepAlive && !response.closeAfterAnswer;
                const std::string bytes = encode(response, keepAlive, parsed.request.method == "HEAD");
                co_await asio::async_write(c->socket, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
                if (!ec && response.chunks && parsed.request.method != "HEAD")
                    co_await stream(*c, response, ec);
                open = !ec && keepAlive;
            }
            if (!open)
                break;
        }
        c->close();
        connections.remove(c);
    }
};

LoopbackServer::LoopbackServer() : LoopbackServer(0) {}

// Binding and listening happen on the calling thread, so a bind error is thrown from here, and
// `port()` is valid and clients can connect once this returns.
LoopbackServer::LoopbackServer(std::uint16_t port) : impl_(std::make_shared<Impl>())
{
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen(asio::socket_base::max_listen_connections);
    // Spawned before the thread starts, because `run()` returns at once when the loop has no work.
    asio::co_spawn(impl_->ctx, impl_->accept(), asio::detached);
    impl_->thread = std::thread([impl = impl_.get()] { impl->ctx.run(); });
}

LoopbackServer::~LoopbackServer()
{
    // Posted because `connections` and `stopping` are used on the loop's thread only. With the
    // acceptor and the sockets closed, the coroutines finish, `run()` is out of work and the join
    // returns; a handler still running is waited for.
    asio::post(impl_->ctx, [impl = impl_.get()] {
        impl->stopping = true;
        asio::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& c : impl->connections)
            c->close();
    });
    impl_->thread.join();
}

std::uint16_t LoopbackServer::port() const
{
    // Asks the socket, so a server made with port 0 reports the port the system picked.
    return impl_->acceptor.local_endpoint().port();
}

std::string LoopbackServer::url(std::string_view target) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + std::string(target);
}

void LoopbackServer::route(std::string method, std::string path, Handler handler)
{
    std::lock_guard guard(impl_->lock);
    // Registering the same method and path again replaces the handler. The path is matched without
    // its query, so it must not contain one.
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void LoopbackServer::routePrefix(std::string method, std::string prefix, Handler handler)
{
    std::lock_guard guard(impl_->lock);
    impl_->prefixRoutes[{std::move(method), std::move(prefix)}] = std::move(handler);
}

void LoopbackServer::route(std::string method, std::string path, ScriptedResponse response)
{
    route(std::move(method), std::move(path), [response](const ReceivedRequest&) { return response; });
}

std::vector<ReceivedRequest> LoopbackServer::requests() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->received;
}

std::size_t LoopbackServer::requestCount() const
{
    std::lock_guard guard(impl_->lock);
    return impl_->received.size();
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(impl_->lock);
    // Counts requests since the server started, so earlier ones satisfy the wait at once.
    return impl_->arrived.wait_for(guard, timeout, [&] { return impl_->received.size() >= count; });
}

} // namespace velmora::test
