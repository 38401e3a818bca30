#include "core/bot/http_bdk_client.hpp"

#include <algorithm>
#include <memory>
#include <type_traits>

#include <asio/error.hpp>
#include <asio/system_error.hpp>
#include <asio/this_coro.hpp>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "core/bot/body_reader.hpp"
#include "core/store/log.hpp"
#include "core/text/text.hpp"
#include "core/text/url.hpp"

namespace velmora {

namespace {

bool parsesAsURL(const std::string& text)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    return url && curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
}

// Whether curl takes every URL a call builds on `base` without being asked again, once it took the
// base itself: the base is http or https with an authority, and the calls only append text that
// starts with "/" (or nothing) and holds percent-encoded segments, "/", "?" and "=". Such text ends
// the authority where the base ends it and lands in a path, query or fragment, where curl refuses
// none of those characters.
bool basePassesForEveryCall(std::string_view base)
{
    const auto schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    const std::string_view scheme = base.substr(0, schemeEnd);
    if (!Text::equalsAsciiIgnoringCase(scheme, "http") && !Text::equalsAsciiIgnoringCase(scheme, "https"))
        return false;
    return parsesAsURL(std::string(base));
}

bool isAppendedByCalls(std::string_view path)
{
    // Far below curl's own length limit; anything longer is left to curl.
    constexpr std::size_t longest = 64 * 1024;
    if (path.size() > longest || (!path.empty() && path.front() != '/'))
        return false;
    for (const char c : path) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && std::string_view("-._~!*'()%/?=").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

bool tooLarge(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError& e) {
        return e.kind() == TransportError::Kind::tooLarge;
    } catch (...) {
        return false;
    }
}

// A string as nlohmann's writer puts it for valid UTF-8: quote and backslash escaped, control
// characters as their short escapes or \u00xx, everything else as it is.
void appendQuoted(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[static_cast<unsigned char>(c) >> 4];
                out += hex[static_cast<unsigned char>(c) & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

template <class T>
std::optional<T> decoded(std::string_view body)
{
    if constexpr (std::is_same_v<T, HistoryPage>) {
        return BodyReader::page(body);
    } else if constexpr (std::is_same_v<T, std::unique_ptr<HistoryPage>>) {
        auto page = BodyReader::page(body);
        if (!page)
            return std::nullopt;
        return std::make_unique<HistoryPage>(std::move(*page));
    } else if constexpr (std::is_same_v<T, SendResult>) {
        return BodyReader::sendResult(body);
    } else {
        return BodyReader::session(body);
    }
}

} // namespace

HTTPBdkClient::HTTPBdkClient(std::string key, std::string baseURL, std::shared_ptr<HTTPTransport> transport,
                             std::int64_t callTimeoutMs)
    : key_(std::move(key))
    , baseURL_(std::move(baseURL))
    , transport_(std::move(transport))
    , callTimeoutMs_(callTimeoutMs)
    , basePassesForEveryCall_(basePassesForEveryCall(baseURL_))
{
}

std::string HTTPBdkClient::encodeSegment(std::string_view text)
{
    if (!Text::isValidUtf8(text))
        return {};
    return Url::percentEncode(text, "!*'()");
}

std::string HTTPBdkClient::redact(std::string_view path)
{
    return std::string(path.substr(0, path.find('?')));
}

std::string HTTPBdkClient::json(Fields fields)
{
    const bool valid = std::all_of(fields.begin(), fields.end(), [](const auto& field) {
        return Text::isValidUtf8(field.first) && Text::isValidUtf8(field.second);
    });
    if (!valid) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [name, value] : fields)
            object[std::string(name)] = std::string(value);
        // Text that is not valid UTF-8 travels with U+FFFD in its place rather than failing the call.
        return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // What that writer makes of valid text (its keys in order), written directly.
    std::string out = "{";
    for (const auto& [name, value] : fields) {
        if (out.size() > 1)
            out += ',';
        appendQuoted(out, name);
        out += ':';
        appendQuoted(out, value);
    }
    out += '}';
    return out;
}

HTTPRequest HTTPBdkClient::request(const char* method, const std::string& path, std::optional<std::string> body) const
{
    HTTPRequest request;
    request.url = baseURL_ + path;
    // Asking curl costs more than the rest of building the request.
    const bool accepted = (basePassesForEveryCall_ && isAppendedByCalls(path)) || parsesAsURL(request.url);
    if (!accepted)
        throw BdkError(what(method, path) + " failed: bad URL", BdkError::Kind::request);
    request.method = method;
    request.headers = {
        { "authorization", "Bearer " + key_ },
        { "content-type", "application/json" },
        { "x-cursor-client-type", "agent-serve" },
    };
    request.timeoutMs = callTimeoutMs_;
    request.maxBodyBytes = maxResponseBytes;
    request.body = std::move(body);
    return request;
}

std::string HTTPBdkClient::what(const char* method, const std::string& path)
{
    return "BDK " + std::string(method) + " " + redact(path);
}

asio::awaitable<HTTPResponse> HTTPBdkClient::exchange(const char* method, const std::string& path,
                                                      std::optional<std::string>&& body) const
{
    return transport_->send(request(method, path, std::move(body)));
}

void HTTPBdkClient::failed(const std::exception_ptr& failure, bool cancelled, const char* method, const std::string& path)
{
    if (cancelled)
        throw asio::system_error(asio::error::operation_aborted);
    throw BdkError(what(method, path) + " failed: " + (tooLarge(failure) ? "response too large" : Log::errorName(failure)),
                   BdkError::Kind::network);
}

template <class T>
T HTTPBdkClient::answer(const HTTPResponse& response, const char* method, const std::string& path)
{
    const auto s = static_cast<std::int64_t>(response.status);
    if (s < 200 || s > 299) {
        BdkError::Kind kind = BdkError::Kind::request;
        if (s == 401 || s == 403)
            kind = BdkError::Kind::auth;
        else if (s >= 500 || s == 429)
            kind = BdkError::Kind::upstream;
        throw BdkError(what(method, path) + " -> " + std::to_string(s), kind, s);
    }
    try {
        if (auto value = decoded<T>(response.body))
            return std::move(*value);
    } catch (const std::exception&) {
        // The reader's own words (and the body) stay out of the message.
    }
    throw BdkError(what(method, path) + " returned an unexpected body", BdkError::Kind::upstream, s);
}

// The transport bounds the exchange by the request's time limit and abandons it at once when this
// task is cancelled; the client adds no timer of its own. Only what outlives the exchange is in
// this frame: the request is made in a plain function and moves into the transport's frame, and
// the answer is read in another.
template <class T>
asio::awaitable<T> HTTPBdkClient::call(const char* method, std::string path, std::optional<std::string> body) const
{
    auto sending = exchange(method, path, std::move(body));
    const asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
    HTTPResponse response;
    try {
        response = co_await std::move(sending);
    } catch (...) {
        failed(std::current_exception(), state.cancelled() != asio::cancellation_type::none, method, path);
    }
    co_return answer<T>(response, method, path);
}

// The calls hand back call()'s own coroutine rather than awaiting it in one of their own: one frame
// less per call. The caller keeps the client alive while it awaits, as for any call.
asio::awaitable<NamedSession> HTTPBdkClient::getOrCreateSession(std::string name)
{
    return call<NamedSession>("POST", "", json({ { "name", name } }));
}

std::string HTTPBdkClient::entriesPath(std::string_view sessionId, std::string_view afterUpdatedSeq)
{
    return "/" + encodeSegment(sessionId) + "/entries?afterUpdatedSeq=" + encodeSegment(afterUpdatedSeq);
}

asio::awaitable<HistoryPage> HTTPBdkClient::getEntries(std::string sessionId, std::string afterUpdatedSeq)
{
    return call<HistoryPage>("GET", entriesPath(sessionId, afterUpdatedSeq), std::nullopt);
}

asio::awaitable<std::unique_ptr<HistoryPage>> HTTPBdkClient::getEntriesOnHeap(std::string sessionId,
                                                                              std::string afterUpdatedSeq)
{
    return call<std::unique_ptr<HistoryPage>>("GET", entriesPath(sessionId, afterUpdatedSeq), std::nullopt);
}

asio::awaitable<SendResult> HTTPBdkClient::sendMessage(std::string sessionId, std::string messageId, std::string text)
{
    return call<SendResult>("POST", "/" + encodeSegment(sessionId) + "/messages",
                            json({ { "messageId", messageId }, { "text", text } }));
}

} // namespace velmora
