#include "core/bot/curl_transport.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <curl/curl.h>

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/wait_time.hpp"

namespace velmora {

namespace {

using Kind = TransportError::Kind;

// Easy handles kept between transfers: making one and freeing it again costs about as much as the
// request itself. A handle is reset as it comes back, so an idle one holds nothing of the request it
// served (options, header list, body, callbacks and their data). Only a few are kept: more than
// that are freed, so a burst of sends leaves no lasting memory behind.
class HandlePool {
public:
    static constexpr std::size_t kept = 16;

    HandlePool() { idle_.reserve(kept); } // so giving a handle back never allocates
    ~HandlePool() { clear(); }
    HandlePool(const HandlePool&) = delete;
    HandlePool& operator=(const HandlePool&) = delete;

    // An idle handle, or a new one; null when curl cannot make one.
    CURL* take()
    {
        if (idle_.empty())
            return curl_easy_init();
        CURL* easy = idle_.back();
        idle_.pop_back();
        return easy;
    }

    // Takes back a handle whose transfer has left the multi handle.
    void give(CURL* easy)
    {
        if (idle_.size() >= kept) {
            curl_easy_cleanup(easy);
            return;
        }
        curl_easy_reset(easy);
        idle_.push_back(easy);
    }

    void clear()
    {
        for (CURL* easy : idle_)
            curl_easy_cleanup(easy);
        idle_.clear();
    }

private:
    std::vector<CURL*> idle_;
};

// One exchange, owned by the coroutine that awaits it.
struct Transfer {
    Transfer(asio::io_context& loop, HandlePool& pool) : pool(pool), done(loop, asio::steady_timer::time_point::max())
    {
    }
    ~Transfer()
    {
        if (easy) {
            // A transfer that curl did not see to its end may have left the handle mid-way.
            if (reusable)
                pool.give(easy);
            else
                curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HandlePool& pool;
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    // Set when curl reported the transfer done and it left the multi handle.
    bool reusable = false;
    curl_slist* headerList = nullptr;
    std::string requestBody;
    HTTPResponse response;
    std::size_t maxBodyBytes = HTTPRequest::defaultMaxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    // Never expires on its own: cancelled when curl reports the end, or by the awaiting caller.
    asio::steady_timer done;
    bool finished = false;
    CURLcode result = CURLE_OK;
    // Why a callback stopped the transfer: the body went past the limit, the answer of an error
    // status had all that is kept of it, or the callback's own work threw (raised on the loop).
    bool tooLarge = false;
    bool errorBodyCut = false;
    std::exception_ptr failure;
};

// Runs a callback's work: an exception must never unwind through curl's C frames. It is kept for
// the awaiting send, and `failed` is what tells curl to stop the transfer.
template <class Work, class Result>
Result guarded(Transfer& t, Result failed, Work work)
{
    try {
        return work();
    } catch (...) {
        t.failure = std::current_exception();
        return failed;
    }
}

// One socket curl asked us to watch. curl owns the descriptor: we only borrow it and release it
// (never close it) when curl says it is done with it.
struct Watch {
    explicit Watch(asio::io_context& loop, curl_socket_t fd) : descriptor(loop), fd(fd) {}
    ~Watch() { forget(); }
    void forget()
    {
        removed = true;
        if (descriptor.is_open())
            descriptor.release(); // ends pending waits with operation_aborted
    }

    asio::posix::stream_descriptor descriptor;
    curl_socket_t fd;
    int wanted = 0;
    bool reading = false;
    bool writing = false;
    bool removed = false;
};

// One header line of the response (with its line end); returns the count curl expects back.
std::size_t readHeader(HTTPResponse& response, std::string_view line)
{
    const std::size_t whole = line.size();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        response.headers.clear(); // a new response begins (after a 100 Continue, for instance)
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return whole;
}

constexpr long receiveBufferBytes = 4096;

// Any other value than the count given stops the transfer (CURLE_WRITE_ERROR).
constexpr std::size_t stopTransfer = 0;

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    return guarded(t, stopTransfer, [&]() -> std::size_t {
        auto& body = t.response.body;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        const bool success = status >= 200 && status <= 299;
        const std::size_t limit = success ? t.maxBodyBytes : HTTPRequest::errorBodyBytes;
        const std::size_t room = limit - std::min(body.size(), limit);
        if (n <= room) {
            body.append(data, n);
            return n;
        }
        if (success) {
            t.tooLarge = true;
        } else {
            // Nobody reads such a body: the start is kept for a message, the rest is not waited for.
            body.append(data, room);
            t.errorBodyCut = true;
        }
        return stopTransfer;
    });
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    return guarded(t, stopTransfer, [&] { return readHeader(t.response, std::string_view(data, size * count)); });
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct CurlTransport::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(asio::io_context& l) : loop(l), timer(l)
    {
        globalInit();
        multi = curl_multi_init();
        if (!multi)
            throw TransportError(Kind::network, "cannot start the HTTP client");
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    }

    ~Impl()
    {
        for (auto& [id, transfer] : transfers)
            curl_multi_remove_handle(multi, transfer->easy);
        transfers.clear();
        closing = true;
        for (auto& [fd, watch] : watches)
            watch->forget();
        watches.clear();
        pool.clear();
        curl_multi_cleanup(multi);
    }

    asio::io_context& loop;
    CURLM* multi = nullptr;
    HandlePool pool;
    asio::steady_timer timer;
    bool timerArmed = false;
    std::optional<std::chrono::steady_clock::time_point> curlDue;
    std::unordered_map<curl_socket_t, std::shared_ptr<Watch>> watches;
    std::unordered_map<std::uint64_t, Transfer*> transfers;
    std::uint64_t nextId = 0;
    bool closing = false;

    // What the socket or timer callback's own work threw; every transfer in progress fails with it
    // once curl has returned (see settle), and curl is told -1, which aborts them on its side.
    std::exception_ptr fault;

    template <class Work>
    int guardedCall(Work work)
    {
        try {
            return work();
        } catch (...) {
            if (!fault)
                fault = std::current_exception();
            return -1;
        }
    }

    static int onSocket(CURL*, curl_socket_t fd, int what, void* user, void*)
    {
        auto* self = static_cast<Impl*>(user);
        return self->guardedCall([&] { return self->socketChanged(fd, what); });
    }

    int socketChanged(curl_socket_t fd, int what)
    {
        if (what == CURL_POLL_REMOVE) {
            if (auto it = watches.find(fd); it != watches.end()) {
                it->second->forget();
                watches.erase(it);
            }
            return 0;
        }
        if (closing)
            return 0;
        auto& watch = watches[fd];
        if (!watch) {
            watch = std::make_shared<Watch>(loop, fd);
            asio::error_code ec;
            watch->descriptor.assign(fd, ec);
            if (ec) {
                watches.erase(fd);
                return -1;
            }
        }
        watch->wanted = what;
        arm(watch);
        return 0;
    }

    // curl's one timer, each call replacing the last. Re-arming the loop's timer costs a system call
    // whenever it becomes the earliest, and curl moves it several times per transfer: a 0 ms request
    // is posted instead, and a later time only moves the timer when it comes earlier than armed
    // (a timer that fires before curl's time simply re-arms).
    static int onTimer(CURLM*, long timeoutMs, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        return self->guardedCall([&] { return self->timerChanged(timeoutMs); });
    }

    int timerChanged(long timeoutMs)
    {
        if (timeoutMs < 0) {
            disarm();
            return 0;
        }
        if (timeoutMs == 0) {
            // Never re-enter curl from its own callback: the action runs from the loop.
            curlDue.reset();
            asio::post(loop, [weak = weak_from_this()] {
                if (auto me = weak.lock())
                    me->act(CURL_SOCKET_TIMEOUT, 0);
            });
            return 0;
        }
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        curlDue = due;
        if (!timerArmed || due < timer.expiry())
            armTimer(due);
        return 0;
    }

    // Nothing to time: an armed timer would keep an otherwise idle loop running.
    void disarm()
    {
        curlDue.reset();
        if (timerArmed) {
            timerArmed = false;
            timer.cancel();
        }
    }

    void armTimer(std::chrono::steady_clock::time_point due)
    {
        timerArmed = true;
        timer.expires_at(due);
        timer.async_wait([weak = weak_from_this()](const asio::error_code& ec) {
            if (ec == asio::error::operation_aborted)
                return; // moved earlier: a newer wait is pending
            if (auto me = weak.lock())
                me->timerFired();
        });
    }

    void timerFired()
    {
        timerArmed = false;
        if (!curlDue)
            return;
        if (std::chrono::steady_clock::now() < *curlDue) {
            armTimer(*curlDue);
            return;
        }
        curlDue.reset();
        act(CURL_SOCKET_TIMEOUT, 0);
    }

    void arm(const std::shared_ptr<Watch>& watch)
    {
        if ((watch->wanted & CURL_POLL_IN) && !watch->reading) {
            watch->reading = true;
            watch->descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                                         [weak = weak_from_this(), watch](const asio::error_code& ec) {
                                             watch->reading = false;
                                             if (auto me = weak.lock())
                                                 me->ready(watch, ec, CURL_CSELECT_IN);
                                         });
        }
        if ((watch->wanted & CURL_POLL_OUT) && !watch->writing) {
            watch->writing = true;
            watch->descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                                         [weak = weak_from_this(), watch](const asio::error_code& ec) {
                                             watch->writing = false;
                                             if (auto me = weak.lock())
                                                 me->ready(watch, ec, CURL_CSELECT_OUT);
                                         });
        }
    }

    void ready(const std::shared_ptr<Watch>& watch, const asio::error_code& ec, int event)
    {
        if (watch->removed || ec == asio::error::operation_aborted)
            return;
        act(watch->fd, ec ? CURL_CSELECT_ERR : event);
        // curl may have dropped the socket meanwhile, or changed what it waits for.
        if (!watch->removed)
            arm(watch);
    }

    void act(curl_socket_t fd, int events)
    {
        int running = 0;
        curl_multi_socket_action(multi, fd, events, &running);
        collect();
        settle();
    }

    // After a socket or timer callback failed, every transfer in progress ends with that failure:
    // curl can no longer be trusted to drive them.
    void settle()
    {
        if (!fault)
            return;
        const std::exception_ptr failure = std::exchange(fault, nullptr);
        auto failed = std::move(transfers);
        transfers.clear();
        for (auto& [id, transfer] : failed) {
            curl_multi_remove_handle(multi, transfer->easy);
            if (!transfer->failure)
                transfer->failure = failure;
            transfer->finished = true;
            transfer->done.cancel();
        }
        fault = nullptr; // what the removals above may have thrown adds nothing
    }

    // Hands finished transfers back to their coroutines; the completion is posted, never run here.
    void collect()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            char* privateData = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &privateData);
            const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(privateData));
            auto it = transfers.find(id);
            if (it == transfers.end())
                continue;
            Transfer* transfer = it->second;
            transfers.erase(it);
            curl_multi_remove_handle(multi, easy);
            transfer->reusable = true;
            transfer->result = result;
            transfer->finished = true;
            transfer->done.cancel();
        }
        // curl does not always take its last time limit back when the last transfer ends; whatever
        // it still times belongs to no transfer of ours.
        if (transfers.empty())
            disarm();
    }

    void start(Transfer& transfer)
    {
        transfer.id = ++nextId;
        curl_easy_setopt(transfer.easy, CURLOPT_PRIVATE,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(transfer.id)));
        transfers.emplace(transfer.id, &transfer);
        if (curl_multi_add_handle(multi, transfer.easy) != CURLM_OK) {
            transfers.erase(transfer.id);
            settle();
            throw TransportError(Kind::network, "HTTP request failed: cannot start the transfer");
        }
        settle();
    }

    // The caller went away: take the transfer out now (curl closes its connection).
    void abandon(Transfer& transfer)
    {
        if (transfers.erase(transfer.id) != 0)
            curl_multi_remove_handle(multi, transfer.easy);
        settle();
    }
};

namespace {

void prepare(Transfer& t, HTTPRequest& request)
{
    t.easy = t.pool.take();
    if (!t.easy)
        throw TransportError(Kind::network, "HTTP request failed: cannot create a transfer");
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    // The URL goes out as built: curl would otherwise fold "/./" and "/../", so a path segment of
    // ".." would send the request to a different resource.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Verbose output would print the authorization header.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A proxy from the environment must never see loopback traffic (the test servers).
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(WaitTime::clampMs(request.timeoutMs).count()));
    t.maxBodyBytes = request.maxBodyBytes;
    // The exchanges are small JSON: curl's 16 KiB default would be most of a transfer's memory, and a
    // larger answer is only read in more pieces.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

    const bool sendsBody = request.body || request.method == "POST";
    if (request.body) {
        t.requestBody = std::move(*request.body); // curl reads it in place
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data());
        if (request.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    auto add = [&t](const std::string& line) {
        curl_slist* next = curl_slist_append(t.headerList, line.c_str());
        if (!next)
            throw TransportError(Kind::network, "HTTP request failed: out of memory");
        t.headerList = next;
    };
    for (const auto& [name, value] : request.headers)
        add(value.empty() ? name + ";" : name + ": " + value); // "name;" is curl's form of an empty value
    // curl would add "Expect: 100-continue" to bodies over 1 KiB and stall up to a second for it.
    if (!findHeader(request.headers, "expect"))
        add("Expect:");
    // Nor should it label a body as a form that the caller did not call one.
    if (sendsBody && !findHeader(request.headers, "content-type"))
        add("Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
}

TransportError failure(const Transfer& t, const HTTPRequest& request)
{
    if (t.result == CURLE_OPERATION_TIMEDOUT)
        return TransportError::timedOut(request);
    return TransportError::failed(Kind::network, request, t.errorText[0] ? t.errorText : curl_easy_strerror(t.result));
}

} // namespace

CurlTransport::CurlTransport(asio::io_context& loop) : impl_(std::make_shared<Impl>(loop)) {}

CurlTransport::~CurlTransport() = default;

asio::awaitable<HTTPResponse> CurlTransport::send(HTTPRequest request)
{
    checkHTTPRequest(request);

    auto impl = impl_; // the transport's state lives while any send does
    auto transfer = std::make_unique<Transfer>(impl->loop, impl->pool);
    prepare(*transfer, request);
    impl->start(*transfer);
    // However this coroutine ends (cancelled, destroyed with its loop), the transfer leaves curl first.
    struct Abandon {
        Impl& impl;
        Transfer& transfer;
        ~Abandon() { impl.abandon(transfer); }
    } abandonOnExit{*impl, *transfer};

    asio::error_code ec;
    if (!transfer->finished)
        co_await transfer->done.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (!transfer->finished)
        throw asio::system_error(asio::error::operation_aborted);

    if (transfer->failure)
        std::rethrow_exception(transfer->failure);
    if (transfer->tooLarge)
        throw TransportError::responseTooLarge(request);
    // An error status's body cut short is the whole answer the caller gets.
    if (transfer->result != CURLE_OK && !(transfer->errorBodyCut && transfer->result == CURLE_WRITE_ERROR))
        throw failure(*transfer, request);
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 100)
        throw TransportError::failed(Kind::network, request, "no HTTP answer");
    if (status >= 300 && status <= 399)
        throw TransportError::redirectRefused(request, status);
    transfer->response.status = status;
    co_return std::move(transfer->response);
}

} // namespace velmora
