/*
 * Splits absolute URLs into their parts and percent-encodes bytes. The splitter narrows its input
 * step by step: it checks every character, takes the scheme, hands the authority to a helper, then
 * cuts off the fragment and the query so that the path is what remains. User info, a named host,
 * path, query and fragment share one character filter, each with its own extra characters. The
 * first violation ends the split without a result, so a caller gets a full set of parts or
 * nothing.
 */
#include "core/text/url.hpp"

namespace velmora {

namespace {

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char c)
{
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Whether every character of `part` is unreserved, a sub-delimiter, a complete percent escape or
// one of `extra`.
bool allowed(std::string_view part, std::string_view extra)
{
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '%') {
            // Both digits must lie inside `part`: for "%4" the size is 2, so i + 2 reaches it and
            // the escape is refused before a digit is read.
            if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// Looks at the characters between the brackets only. The required colon turns away "[cafe]", whose
// letters would all pass as hex digits.
bool isIPv6Literal(std::string_view inner)
{
    if (inner.find(':') == std::string_view::npos)
        return false;
    for (char c : inner)
        if (!isHex(c) && c != ':' && c != '.')
            return false;
    return true;
}

// The outer optional tells whether the text is well formed, the inner one whether it names a port:
// "" gives an engaged outer with no port inside, "8a" gives no outer at all.
std::optional<std::optional<std::uint16_t>> parsePort(std::string_view text)
{
    if (text.empty())
        return std::optional<std::uint16_t>{};
    std::uint32_t value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Tested after each digit, so `value` is at most 65535 before the next multiplication and
        // cannot overflow, however long the text. "65536" fails on its last digit; leading zeros
        // are accepted.
        if (value > 65535)
            return std::nullopt;
    }
    return std::optional<std::uint16_t>{static_cast<std::uint16_t>(value)};
}

// Fills `out` as it goes, so on false it may already hold the user info or host; the caller must
// then discard it.
bool splitAuthority(std::string_view authority, UrlParts& out)
{
    std::string_view hostPort = authority;
    if (const auto at = authority.find('@'); at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
        // User info may hold ":" but no second "@": "a@b@c" is refused because "b@c" still
        // contains one.
        if (hostPort.find('@') != std::string_view::npos || !allowed(user, ":"))
            return false;
        out.userInfo = std::string(user);
    }
    std::string_view portText;
    bool hasPort = false;
    // A bracketed host has colons of its own, so the port is looked for only behind the "]":
    // "[::1]:8080" gives host "[::1]" and port 8080.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos || !isIPv6Literal(hostPort.substr(1, close - 1)))
            return false;
        out.host = std::string(hostPort.substr(0, close + 1));
        const std::string_view after = hostPort.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return false;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const auto colon = hostPort.find(':');
        // Without a colon, substr takes the whole text. With two, as in "a:1:2", the port text is
        // "1:2" and parsePort refuses it.
        const std::string_view host = hostPort.substr(0, colon);
        if (!allowed(host, ""))
            return false;
        out.host = std::string(host);
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = hostPort.substr(colon + 1);
        }
    }
    if (hasPort) {
        const auto port = parsePort(portText);
        if (!port)
            return false;
        out.port = *port;
    }
    return true;
}

} // namespace

// The view points into `host`, so it is valid only while this object lives and its host is
// unchanged.
std::string_view UrlParts::bareHost() const
{
    const std::string_view h = host;
    return hostIsIPv6() ? h.substr(1, h.size() - 2) : h;
}

namespace Url {

std::optional<UrlParts> split(std::string_view url)
{
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return std::nullopt;
    }
    UrlParts out;
    const auto colon = url.find(':');
    // The first two tests also prove that `url` is not empty, which front() needs.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url.front()))
        return std::nullopt;
    for (char c : url.substr(0, colon))
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    out.scheme = std::string(url.substr(0, colon));

    std::string_view rest = url.substr(colon + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto end = rest.find_first_of("/?#");
        if (!splitAuthority(rest.substr(0, end), out))
            return std::nullopt;
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }

    // The fragment goes first because it may contain "?": in "x:/a#b?c" the fragment is "b?c" and
    // there is no query. A second "#" stays in the fragment and fails the filter.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        const std::string_view fragment = rest.substr(hash + 1);
        if (!allowed(fragment, ":@/?"))
            return std::nullopt;
        out.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        const std::string_view query = rest.substr(question + 1);
        if (!allowed(query, ":@/?"))
            return std::nullopt;
        out.query = std::string(query);
        rest = rest.substr(0, question);
    }
    if (!allowed(rest, ":@/"))
        return std::nullopt;
    out.path = std::string(rest);
    return out;
}

std::string percentEncode(std::string_view bytes, std::string_view alsoKept)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (isUnreserved(c) || alsoKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // A plain char may be negative, which would make the shift below index outside `hex`.
            // Byte 0xE9 becomes "%E9".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

} // namespace Url

} // namespace velmora
