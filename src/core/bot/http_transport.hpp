#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/error.hpp"

namespace velmora {

using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// First value of a header field, the name compared without regard to ASCII case.
std::optional<std::string> findHeader(const HTTPHeaders& headers, std::string_view name);

// Whether `s` is an HTTP token: what a method or a header field name is made of.
bool isHTTPToken(std::string_view s);

// One prepared request: an absolute http or https URL, the method, the header fields sent as given
// (a value holding CR, LF or NUL is refused before anything is sent), an optional body, the time
// limit of the whole exchange in milliseconds (0 or below: expires at once; huge: practically never)
// and the most body bytes a 2xx answer may bring (more fails as "response too large").
struct HTTPRequest {
    static constexpr std::size_t defaultMaxBodyBytes = 16 * 1024 * 1024;
    // What is kept of the body of an answer whose status is not 2xx; the rest is not read.
    static constexpr std::size_t errorBodyBytes = 64 * 1024;

    std::string url;
    std::string method = "GET";
    HTTPHeaders headers;
    std::optional<std::string> body;
    std::int64_t timeoutMs = 10000;
    std::size_t maxBodyBytes = defaultMaxBodyBytes;
};

// Whatever status arrived, with the response's header fields and body bytes (for a status that is
// not 2xx, at most errorBodyBytes of them).
struct HTTPResponse {
    long status = 0;
    HTTPHeaders headers;
    std::string body;
};

// A failure of the exchange itself (no usable HTTP answer). A time-out logs as "TimeoutError",
// every other kind as "other". Messages never carry header values or bodies.
class TransportError : public Error {
public:
    enum class Kind {
        timeout,  // the request's time limit ran out
        redirect, // the server answered 3xx: redirects are never followed
        refused,  // the request was refused before sending (bad header, method or scheme)
        network,  // no connection, name lookup, TLS, reset, non-HTTP answer, ...
        tooLarge, // the body went past the request's maxBodyBytes: the transfer was stopped there
    };

    TransportError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}

    // How every transport words a failed exchange: "HTTP <method> failed: <detail>".
    static TransportError failed(Kind kind, const HTTPRequest& request, std::string_view detail);
    // The failures every transport reports in the same words.
    static TransportError timedOut(const HTTPRequest& request); // no answer within the request's limit
    static TransportError redirectRefused(const HTTPRequest& request, long status);
    static TransportError responseTooLarge(const HTTPRequest& request);

    Kind kind() const { return kind_; }
    const char* logName() const noexcept override { return kind_ == Kind::timeout ? "TimeoutError" : "other"; }

private:
    Kind kind_;
};

// Refuses (TransportError::Kind::refused) a URL that is not http or https, a method or header name that
// is not an HTTP token and a header value holding CR, LF or NUL; then fails a request with no time left
// as a time-out. Every transport calls it before sending.
void checkHTTPRequest(const HTTPRequest& request);

// Sends one HTTP request and returns the response whatever its status, except that a 3xx is a
// TransportError (redirect). Fails with TransportError, or with asio's operation_aborted when the
// awaiting coroutine is cancelled (the exchange is then abandoned at once), or with whatever the
// transport's own work threw (std::bad_alloc). Implementations are stateless from the caller's view;
// any number of sends may run at the same time.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual asio::awaitable<HTTPResponse> send(HTTPRequest request) = 0;
};

} // namespace velmora
