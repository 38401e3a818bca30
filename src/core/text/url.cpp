#include "core/text/url.hpp"

namespace velmora::Url {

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

// Every character is unreserved, a sub-delimiter, one of `extra`, or a %XX escape.
bool validPart(std::string_view s, std::string_view extra)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

std::optional<int> Parts::portNumber() const
{
    if (!port || port->empty())
        return std::nullopt;
    int value = 0;
    for (char c : *port) {
        value = value * 10 + (c - '0');
        if (value > 65535)
            return std::nullopt;
    }
    return value;
}

std::optional<Parts> parse(std::string_view s)
{
    Parts u;
    const auto colon = s.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(s[0]))
        return std::nullopt;
    u.scheme = s.substr(0, colon);
    for (char c : u.scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    std::string_view rest = s.substr(colon + 1);

    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        u.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
        if (!validPart(*u.fragment, ":@/?"))
            return std::nullopt;
    }
    if (const auto q = rest.find('?'); q != std::string_view::npos) {
        u.query = rest.substr(q + 1);
        rest = rest.substr(0, q);
        if (!validPart(*u.query, ":@/?"))
            return std::nullopt;
    }
    if (rest.starts_with("//")) {
        u.hasAuthority = true;
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            u.userinfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            if (!validPart(*u.userinfo, ":"))
                return std::nullopt;
        }
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            u.host = authority.substr(1, close - 1);
            u.ipLiteral = true;
            if (!validPart(u.host, ":"))
                return std::nullopt;
            authority = authority.substr(close + 1);
            if (!authority.empty() && authority.front() != ':')
                return std::nullopt;
        } else {
            const auto portColon = authority.find(':');
            u.host = authority.substr(0, portColon);
            if (!validPart(u.host, ""))
                return std::nullopt;
            authority = portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon);
        }
        if (!authority.empty()) {
            u.port = authority.substr(1);
            for (char c : *u.port)
                if (!isDigit(c))
                    return std::nullopt;
        }
    }
    u.path = rest;
    if (!validPart(u.path, ":@/"))
        return std::nullopt;
    return u;
}

} // namespace velmora::Url
