// One poll's exchange (a GET with the bot service's headers, a small JSON answer) against a loopback
// server in another process, three ways, 1 and 16 requests in flight, in one run:
// - raw: a minimal keep-alive HTTP/1.1 client on a blocking socket, one per lane (the floor);
// - curl: blocking curl, one easy handle per lane reused with curl_easy_perform (keep-alive);
// - transport: the project's CurlTransport, every lane a coroutine on the one loop;
// - asio: the project's AsioTransport (what the bot service's calls use), the same way.
// Each request is timed on its own; median and p99 are printed with their ratio to the floor. Then
// the heap the transport holds per request in flight (mallinfo2, main arena: the transport runs on
// this thread) and what it keeps once idle.
// Run by hand: build/bench/transport_bench [requests per case]
// Instructions per request, by valgrind (the service client's poll on each transport counted besides):
//   valgrind --tool=callgrind --toggle-collect='*countedRequests*' build/bench/transport_bench --count 2000
// (a valgrind that cannot read clang's DWARF 5 reads a copy made by objcopy --strip-debug)
// Over https (AsioTransport against TLS servers with a certificate made for the run): latency on a
// kept connection and on new ones (resumed, and full handshakes), then the heap per request in flight
// and per kept connection:
//   build/bench/transport_bench --tls [requests per case]
//   valgrind --tool=callgrind --toggle-collect='*countedRequestsTLS*' build/bench/transport_bench --count-tls 500
// Where the heap of kept TLS connections, or of TLS requests in flight, goes: the run ends at that
// moment, and what is still allocated is the answer:
//   heaptrack build/bench/transport_bench --tls --end-at kept|in-flight [connections]
#include <malloc.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include "core/bot/asio_transport.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "support/raw_server.hpp"
#include "support/trusted_certificates.hpp"

namespace {

using velmora::AsioTransport;
using velmora::CurlTransport;
using velmora::HTTPTransport;
using velmora::HTTPRequest;
using velmora::HTTPResponse;
using Clock = std::chrono::steady_clock;

// An entries page of a few short messages: what a poll brings back.
const std::string answerBody = [] {
    std::string body = R"({"entries":[)";
    for (int i = 0; i < 3; ++i)
        body += std::string(i ? "," : "") + R"({"seq":")" + std::to_string(100 + i)
            + R"(","kind":"message","role":"assistant","text":"A short answer of about this length, as a bot gives it.","updatedSeq":")"
            + std::to_string(100 + i) + R"(","createdAtMs":1766000000000})";
    return body + R"(],"latestUpdatedSeq":"102"})";
}();

constexpr int holdMs = 300; // how long "/hold" keeps its answer back

// ---- the server: a thread per connection, in a child process so it adds nothing to our heap ----

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The value of Content-Length in a header block, 0 when absent.
std::size_t contentLength(std::string_view head)
{
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoull(lower.c_str() + at + 17, nullptr, 10);
}

// One connection's bytes, plain or through the TLS server's session.
struct Peer {
    int fd;
    SSL* ssl = nullptr;

    long receive(char* buffer, std::size_t size)
    {
        if (!ssl)
            return ::recv(fd, buffer, size, 0);
        std::size_t n = 0;
        return SSL_read_ex(ssl, buffer, size, &n) == 1 ? static_cast<long>(n) : -1;
    }
    bool sendAll(std::string_view bytes)
    {
        if (!ssl)
            return ::sendAll(fd, bytes);
        std::size_t n = 0;
        return bytes.empty() || SSL_write_ex(ssl, bytes.data(), bytes.size(), &n) == 1;
    }
};

// Answers "/hold" after holdMs, "/close" with a closing answer, anything else at once.
void serveConnection(int fd, SSL_CTX* tls)
{
    const std::string length = "Content-Length: " + std::to_string(answerBody.size()) + "\r\n\r\n";
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + length + answerBody;
    const std::string closing = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n" + length + answerBody;
    Peer peer{fd};
    if (tls) {
        peer.ssl = SSL_new(tls);
        SSL_set_fd(peer.ssl, fd);
        if (SSL_accept(peer.ssl) != 1) {
            SSL_free(peer.ssl);
            ::close(fd);
            return;
        }
    }
    std::string in;
    char buffer[16384];
    for (;;) {
        const auto end = in.find("\r\n\r\n");
        const std::size_t whole = end == std::string::npos ? 0 : end + 4 + contentLength(std::string_view(in).substr(0, end));
        if (end == std::string::npos || in.size() < whole) {
            const long n = peer.receive(buffer, sizeof buffer);
            if (n <= 0)
                break;
            in.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const auto lineEnd = in.find("\r\n");
        const bool hold = in.find(" /hold") < lineEnd;
        const bool close = in.find(" /close") < lineEnd;
        in.erase(0, whole);
        if (hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        if (!peer.sendAll(close ? closing : answer) || close)
            break;
    }
    if (peer.ssl) {
        SSL_shutdown(peer.ssl);
        SSL_free(peer.ssl);
    }
    ::close(fd);
}

// With a TLS context the server speaks https; `resumable` false refuses every session resumption,
// so that each new connection costs a full handshake.
struct Server {
    pid_t pid = -1;
    std::uint16_t port = 0;
    bool tls = false;

    explicit Server(SSL_CTX* tlsContext = nullptr, bool resumable = true) : tls(tlsContext != nullptr)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1024) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            std::perror("server");
            std::exit(1);
        }
        port = ntohs(address.sin_port);
        pid = ::fork(); // before this process starts any thread
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the bench, however it ends
            if (tlsContext && !resumable) {
                SSL_CTX_set_session_cache_mode(tlsContext, SSL_SESS_CACHE_OFF);
                SSL_CTX_set_options(tlsContext, SSL_OP_NO_TICKET);
                SSL_CTX_set_num_tickets(tlsContext, 0);
            }
            for (;;) {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0)
                    continue;
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                std::thread(serveConnection, fd, tlsContext).detach();
            }
        }
        ::close(listener);
    }
    ~Server()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    std::string url(std::string_view path) const
    {
        return (tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port) + std::string(path);
    }
};

const Server* theServer = nullptr;

const char* const pollPath = "/v0/grokbot/sessions/1234567890123456789/entries?afterUpdatedSeq=101";

HTTPRequest pollRequest(std::string_view path = pollPath)
{
    HTTPRequest r;
    r.url = theServer->url(path);
    r.headers = {{"authorization", "Bearer k-0123456789abcdef0123456789abcdef"},
                 {"content-type", "application/json"},
                 {"x-cursor-client-type", "agent-serve"}};
    r.timeoutMs = 10000;
    r.maxBodyBytes = 4 * 1024 * 1024;
    return r;
}

// ---- the three clients; each lane runs `count` requests one after the other ----

using Samples = std::vector<double>; // microseconds per request

double microsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct RawLane {
    int fd = -1;
    std::string request;
    std::string in;

    RawLane()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(theServer->port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::perror("connect");
            std::exit(1);
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // What curl sends for the same request.
        const HTTPRequest r = pollRequest();
        request = std::string("GET ") + pollPath + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(theServer->port)
            + "\r\nAccept: */*\r\n";
        for (const auto& [name, value] : r.headers)
            request += name + ": " + value + "\r\n";
        request += "\r\n";
    }
    ~RawLane() { ::close(fd); }

    void exchange()
    {
        if (!sendAll(fd, request))
            std::exit(1);
        char buffer[4096];
        for (;;) {
            const auto end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::size_t whole = end + 4 + contentLength(std::string_view(in).substr(0, end));
                if (in.size() >= whole) {
                    in.erase(0, whole);
                    return;
                }
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                std::exit(1);
            in.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct CurlLane {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string body;
    std::string url = theServer->url(pollPath);

    CurlLane()
    {
        for (const auto& [name, value] : pollRequest().headers)
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    }
    ~CurlLane()
    {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    void exchange()
    {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK || body.size() != answerBody.size())
            std::exit(1);
    }
};

// Lanes on threads of their own (the main thread takes lane 0, so one lane stays on it).
// The samples of every lane, and requests per second over the time all lanes took together.
struct Run {
    Samples samples;
    double perSecond = 0;
};

template <class Lane>
Run threadLanes(int lanes, int count)
{
    std::vector<Samples> each(static_cast<std::size_t>(lanes));
    std::atomic<int> warm{0};
    Clock::time_point start;
    auto run = [&](int i) {
        Lane lane;
        for (int w = 0; w < 20; ++w)
            lane.exchange();
        // All lanes start timing together.
        if (warm.fetch_add(1) + 1 == lanes)
            start = Clock::now();
        while (warm.load() < lanes)
            std::this_thread::yield();
        auto& samples = each[static_cast<std::size_t>(i)];
        samples.reserve(static_cast<std::size_t>(count));
        for (int n = 0; n < count; ++n) {
            const auto start = Clock::now();
            lane.exchange();
            samples.push_back(microsSince(start));
        }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < lanes; ++i)
        threads.emplace_back(run, i);
    run(0);
    for (auto& t : threads)
        t.join();
    Run all;
    all.perSecond = static_cast<double>(lanes) * count / (microsSince(start) / 1e6);
    for (auto& s : each)
        all.samples.insert(all.samples.end(), s.begin(), s.end());
    return all;
}

asio::awaitable<void> transportLane(HTTPTransport& transport, int count, Samples& samples, const char* path = pollPath)
{
    const HTTPRequest request = pollRequest(path);
    for (int n = 0; n < count; ++n) {
        const auto start = Clock::now();
        const HTTPResponse response = co_await transport.send(request);
        if (response.body.size() != answerBody.size())
            std::exit(1);
        samples.push_back(microsSince(start));
    }
}

template <class Transport>
Run transportLanes(int lanes, int count, const char* path = pollPath)
{
    asio::io_context loop;
    Run all;
    {
        Transport transport(loop);
        Samples warm;
        for (int i = 0; i < lanes; ++i)
            asio::co_spawn(loop, transportLane(transport, 20, warm, path), asio::detached);
        loop.run();
        loop.restart();
        all.samples.reserve(static_cast<std::size_t>(lanes * count));
        const auto start = Clock::now();
        for (int i = 0; i < lanes; ++i)
            asio::co_spawn(loop, transportLane(transport, count, all.samples, path), asio::detached);
        loop.run();
        all.perSecond = static_cast<double>(lanes) * count / (microsSince(start) / 1e6);
    }
    return all;
}

// ---- instructions per request under callgrind: only these functions are counted ----

[[gnu::noinline]] void countedRequestsRaw(RawLane& lane, int count)
{
    for (int n = 0; n < count; ++n)
        lane.exchange();
}

[[gnu::noinline]] void countedRequestsCurl(CurlLane& lane, int count)
{
    for (int n = 0; n < count; ++n)
        lane.exchange();
}

[[gnu::noinline]] void countedRequestsTransport(asio::io_context& loop, CurlTransport& transport, int count)
{
    Samples ignored;
    asio::co_spawn(loop, transportLane(transport, count, ignored), asio::detached);
    loop.restart();
    loop.run();
}

[[gnu::noinline]] void countedRequestsAsio(asio::io_context& loop, AsioTransport& transport, int count)
{
    Samples ignored;
    asio::co_spawn(loop, transportLane(transport, count, ignored), asio::detached);
    loop.restart();
    loop.run();
}

// The service client's poll on the same transport: what it adds is the client's own work.
asio::awaitable<void> clientLane(velmora::HTTPBdkClient& client, int count)
{
    for (int n = 0; n < count; ++n) {
        const velmora::HistoryPage page = co_await client.getEntries("1234567890123456789", "101");
        if (page.entries.size() != 3)
            std::exit(1);
    }
}

[[gnu::noinline]] void countedRequestsClient(asio::io_context& loop, velmora::HTTPBdkClient& client, int count)
{
    asio::co_spawn(loop, clientLane(client, count), asio::detached);
    loop.restart();
    loop.run();
}

[[gnu::noinline]] void countedRequestsClientAsio(asio::io_context& loop, velmora::HTTPBdkClient& client, int count)
{
    asio::co_spawn(loop, clientLane(client, count), asio::detached);
    loop.restart();
    loop.run();
}

void countInstructions(int count)
{
    RawLane raw;
    CurlLane curl;
    asio::io_context loop;
    CurlTransport transport(loop);
    AsioTransport asioTransport(loop);
    for (int w = 0; w < 20; ++w) {
        raw.exchange();
        curl.exchange();
    }
    countedRequestsTransport(loop, transport, 0); // nothing, but the loop's first run is out of the count
    Samples warm;
    asio::co_spawn(loop, transportLane(transport, 20, warm), asio::detached);
    asio::co_spawn(loop, transportLane(asioTransport, 20, warm), asio::detached);
    loop.run();
    countedRequestsRaw(raw, count);
    countedRequestsCurl(curl, count);
    countedRequestsTransport(loop, transport, count);
    countedRequestsAsio(loop, asioTransport, count);
    auto clientOn = [count](auto makeTransport, auto counted) {
        asio::io_context clientLoop;
        velmora::HTTPBdkClient client("k-0123456789abcdef0123456789abcdef", theServer->url("/v0/grokbot/sessions"),
                                      makeTransport(clientLoop), 10000);
        asio::co_spawn(clientLoop, clientLane(client, 20), asio::detached);
        clientLoop.run();
        counted(clientLoop, client, count);
    };
    clientOn([](asio::io_context& l) { return std::make_shared<CurlTransport>(l); }, countedRequestsClient);
    clientOn([](asio::io_context& l) { return std::make_shared<AsioTransport>(l); }, countedRequestsClientAsio);
    std::printf("ran %d requests each; divide callgrind's inclusive Ir of countedRequests* by %d\n", count, count);
}

// ---- https: the same exchange over TLS, on kept and on new connections ----

// The TLS servers (one that resumes sessions, one that never does), their certificate's authority
// trusted through SSL_CERT_FILE. Made before any thread starts: the servers fork.
struct TLSServers {
    velmora::test::TrustedCertificates trusted{"DNS:localhost,IP:127.0.0.1"};
    Server resuming{trusted.certificates.serverContext(), true};
    Server full{trusted.certificates.serverContext(), false};
};

const char* const closePath = "/close";

[[gnu::noinline]] void countedRequestsTLSKept(asio::io_context& loop, AsioTransport& transport, int count)
{
    Samples ignored;
    asio::co_spawn(loop, transportLane(transport, count, ignored), asio::detached);
    loop.restart();
    loop.run();
}

// Each request on a new connection (the server closes it after the answer): a TCP connection and a
// handshake, resumed where the server allows it.
[[gnu::noinline]] void countedRequestsTLSNewResumed(asio::io_context& loop, AsioTransport& transport, int count)
{
    Samples ignored;
    asio::co_spawn(loop, transportLane(transport, count, ignored, closePath), asio::detached);
    loop.restart();
    loop.run();
}

[[gnu::noinline]] void countedRequestsTLSNewFull(asio::io_context& loop, AsioTransport& transport, int count)
{
    Samples ignored;
    asio::co_spawn(loop, transportLane(transport, count, ignored, closePath), asio::detached);
    loop.restart();
    loop.run();
}

void countTLSInstructions(TLSServers& servers, int count)
{
    asio::io_context loop;
    AsioTransport transport(loop);
    Samples warm;
    theServer = &servers.resuming;
    asio::co_spawn(loop, transportLane(transport, 20, warm), asio::detached);
    asio::co_spawn(loop, transportLane(transport, 20, warm, closePath), asio::detached);
    loop.run();
    countedRequestsTLSKept(loop, transport, count);
    countedRequestsTLSNewResumed(loop, transport, count);
    theServer = &servers.full;
    asio::co_spawn(loop, transportLane(transport, 20, warm, closePath), asio::detached);
    loop.restart();
    loop.run();
    countedRequestsTLSNewFull(loop, transport, count);
    std::printf("ran %d https requests each; divide callgrind's inclusive Ir of countedRequestsTLS* by %d\n", count, count);
}

// ---- figures ----

double percentile(Samples& s, double p)
{
    std::sort(s.begin(), s.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(s.size() - 1) + 0.5);
    return s[std::min(at, s.size() - 1)];
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Heap the transport holds per request while `inFlight` wait for their answers, and per request
// of that burst once all are answered (idle handles kept, connections kept alive). With `endAt`,
// the process ends at that moment instead, with everything held, for a heap profiler's report of
// what is still allocated (heaptrack's leaks).
enum class EndAt { never, kept, inFlight };

template <class Transport>
void heapPerRequest(int inFlight, EndAt endAt = EndAt::never)
{
    asio::io_context loop;
    const std::size_t before = heapInUse();
    std::size_t idle = 0;
    std::size_t during = 0;
    std::size_t after = 0;
    {
        Transport transport(loop);
        auto burst = [&](const char* path, bool sample) {
            const HTTPRequest request = pollRequest(path);
            int left = inFlight;
            for (int i = 0; i < inFlight; ++i)
                asio::co_spawn(loop, transport.send(request), [&](std::exception_ptr e, HTTPResponse) {
                    if (e)
                        std::exit(1);
                    --left;
                });
            asio::steady_timer probe(loop, std::chrono::milliseconds(holdMs / 2));
            if (sample)
                probe.async_wait([&](const asio::error_code&) {
                    during = heapInUse();
                    if (endAt == EndAt::inFlight)
                        std::exit(0);
                });
            loop.restart();
            loop.run();
            if (left != 0)
                std::exit(1);
        };
        burst("/warm", false); // connections open, handles made
        idle = heapInUse();
        if (endAt == EndAt::kept)
            std::exit(0);
        burst("/hold", true);
        after = heapInUse();
    }
    const double n = inFlight;
    std::printf("  %4d in flight: %7.0f B per request in flight above idle; idle after: %7.0f B per request of the burst\n",
                inFlight, (static_cast<double>(during) - static_cast<double>(idle)) / n,
                (static_cast<double>(after) - static_cast<double>(before)) / n);
}

// Latency of https requests beside the plain floor, then the heap of TLS connections and requests.
void tlsFigures(TLSServers& servers, int count)
{
    std::printf("transport_bench --tls: GET with a %zu-byte JSON answer over https, loopback servers in other processes\n",
                answerBody.size());
    std::printf("%-22s %9s %10s %10s %12s %12s\n", "client", "in flight", "median us", "p99 us", "median/raw", "p99/raw");
    const Server* plain = theServer;
    Run raw = threadLanes<RawLane>(1, count);
    theServer = &servers.resuming;
    Run kept = transportLanes<AsioTransport>(1, count);
    Run resumed = transportLanes<AsioTransport>(1, count, closePath);
    theServer = &servers.full;
    Run full = transportLanes<AsioTransport>(1, count, closePath);
    const double rawMedian = percentile(raw.samples, 0.5);
    const double rawP99 = percentile(raw.samples, 0.99);
    auto row = [&](const char* name, Run& r) {
        const double median = percentile(r.samples, 0.5);
        const double p99 = percentile(r.samples, 0.99);
        std::printf("%-22s %9d %10.1f %10.1f %12.2f %12.2f\n", name, 1, median, p99, median / rawMedian, p99 / rawP99);
    };
    row("raw (plain, floor)", raw);
    row("asio tls kept", kept);
    row("asio tls new, resumed", resumed);
    row("asio tls new, full", full);

    std::printf("asio heap over https (mallinfo2; idle after = per kept TLS connection):\n");
    theServer = &servers.resuming;
    for (const int inFlight : {1, 16, 256, 1000})
        heapPerRequest<AsioTransport>(inFlight);
    theServer = plain;
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    const Server server; // forks before any thread starts
    theServer = &server;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    if (argc >= 3 && std::string_view(argv[1]) == "--count") {
        countInstructions(std::atoi(argv[2]));
        return 0;
    }
    const bool https = argc >= 2 && (std::string_view(argv[1]) == "--tls" || std::string_view(argv[1]) == "--count-tls");
    if (https) {
        TLSServers servers;
        if (argc >= 4 && std::string_view(argv[2]) == "--end-at") {
            const std::string_view at = argv[3];
            theServer = &servers.resuming;
            transportLanes<AsioTransport>(1, 100); // what OpenSSL sets up once is in place first
            heapPerRequest<AsioTransport>(argc >= 5 ? std::atoi(argv[4]) : 1000, at == "kept" ? EndAt::kept : EndAt::inFlight);
            return 1;
        }
        if (std::string_view(argv[1]) == "--count-tls") {
            countTLSInstructions(servers, argc >= 3 ? std::atoi(argv[2]) : 1000);
            return 0;
        }
        const int count = argc >= 3 ? std::max(100, std::atoi(argv[2])) : 2000;
        tlsFigures(servers, count);
        return 0;
    }
    const int count = argc >= 2 ? std::max(100, std::atoi(argv[1])) : 20000;

    std::printf("transport_bench: GET with a %zu-byte JSON answer, loopback server in another process\n", answerBody.size());
    std::printf("The raw and curl lanes are threads of their own; the transport's all share its one loop thread.\n");
    std::printf("%-10s %9s %10s %10s %12s %12s %10s %10s\n", "client", "in flight", "median us", "p99 us", "median/raw",
                "p99/raw", "req/s", "req/s/raw");
    for (const int lanes : {1, 16}) {
        const int perLane = lanes == 1 ? count : std::max(100, count / 4);
        Run raw = threadLanes<RawLane>(lanes, perLane);
        Run curl = threadLanes<CurlLane>(lanes, perLane);
        Run transport = transportLanes<CurlTransport>(lanes, perLane);
        Run asioRun = transportLanes<AsioTransport>(lanes, perLane);
        const double rawMedian = percentile(raw.samples, 0.5);
        const double rawP99 = percentile(raw.samples, 0.99);
        auto row = [&](const char* name, Run& r) {
            const double median = percentile(r.samples, 0.5);
            const double p99 = percentile(r.samples, 0.99);
            std::printf("%-10s %9d %10.1f %10.1f %12.2f %12.2f %10.0f %10.2f\n", name, lanes, median, p99, median / rawMedian,
                        p99 / rawP99, r.perSecond, r.perSecond / raw.perSecond);
        };
        row("raw", raw);
        row("curl", curl);
        row("transport", transport);
        row("asio", asioRun);
    }

    std::printf("transport heap (mallinfo2):\n");
    for (const int inFlight : {1, 16, 256})
        heapPerRequest<CurlTransport>(inFlight);
    std::printf("asio heap (mallinfo2):\n");
    for (const int inFlight : {1, 16, 256, 1000})
        heapPerRequest<AsioTransport>(inFlight);
    return 0;
}
