/*
 * Checks a request before a transport sends it and words the errors of an exchange that fails. The
 * checks run in a fixed order (scheme, method, header fields, time left) and the first that fails
 * throws, so a request that passes has met them all. The error factories all build their text
 * through one function, which puts in the method and a detail but not the URL, header values or
 * body.
 */
#include "core/bot/http_transport.hpp"

#include <algorithm>
#include <array>

#include "core/text/text.hpp"

namespace velmora {

bool isHTTPToken(std::string_view s)
{
    // Looked up rather than searched for: every header name of every request passes here.
    static constexpr auto tokenChar = [] {
        // Indexed by byte value through unsigned char: where char is signed, a byte such as 0xC3
        // would otherwise be a negative index. Bytes from 128 up stay false.
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        for (const char c : std::string_view("!#$%&'*+-.^_`|~"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    if (s.empty())
        return false;
    for (const char c : s)
        if (!tokenChar[static_cast<unsigned char>(c)])
            return false;
    return true;
}

// Returns a copy, so the result outlives the header list. A field that is present but empty gives
// an empty string, not nullopt.
std::optional<std::string> findHeader(const HTTPHeaders& headers, std::string_view name)
{
    for (const auto& [key, value] : headers)
        if (Text::equalsAsciiIgnoringCase(key, name))
            return value;
    return std::nullopt;
}

void checkHTTPRequest(const HTTPRequest& request)
{
    using Kind = TransportError::Kind;
    const std::string_view url = request.url;
    const bool http = url.size() > 7 && Text::equalsAsciiIgnoringCase(url.substr(0, 7), "http://");
    const bool https = url.size() > 8 && Text::equalsAsciiIgnoringCase(url.substr(0, 8), "https://");
    if (!http && !https)
        throw TransportError(Kind::refused, "HTTP request refused: only http and https URLs are allowed");
    if (!isHTTPToken(request.method))
        throw TransportError(Kind::refused, "HTTP request refused: bad method");
    for (const auto& [name, value] : request.headers) {
        if (!isHTTPToken(name))
            throw TransportError(Kind::refused, "HTTP request refused: bad header name");
        // A line break would let the value start a header (or a request) of its own. Checked byte by
        // byte: every value of every request passes here.
        const bool breaks = std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
        // The name may go into the message because it has just passed the token check; the value
        // is left out.
        if (breaks)
            throw TransportError(Kind::refused,
                                 "HTTP request refused: header " + name + " holds a line break or NUL");
    }
    // Tested last, so a malformed request with timeoutMs 0 is reported as refused rather than as
    // timed out.
    if (request.timeoutMs <= 0)
        throw TransportError::failed(Kind::timeout, request, "no time left");
}

TransportError TransportError::failed(Kind kind, const HTTPRequest& request, std::string_view detail)
{
    std::string message = "HTTP " + request.method + " failed: ";
    message += detail;
    return TransportError(kind, message);
}

TransportError TransportError::timedOut(const HTTPRequest& request)
{
    return failed(Kind::timeout, request, "no answer within " + std::to_string(request.timeoutMs) + " ms");
}

TransportError TransportError::redirectRefused(const HTTPRequest& request, long status)
{
    return failed(Kind::redirect, request, "redirect refused (status " + std::to_string(status) + ")");
}

TransportError TransportError::responseTooLarge(const HTTPRequest& request)
{
    return failed(Kind::tooLarge, request, "response too large");
}

} // namespace velmora
