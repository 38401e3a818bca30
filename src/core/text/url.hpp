#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// An absolute URL cut into its RFC 3986 parts, each exactly as written: nothing is lower-cased,
// decoded or resolved, so callers can demand an exact "http" or compare a host themselves.
struct UrlParts {
    std::string scheme;
    std::optional<std::string> userInfo; // what stands before "@" in the authority, when there is one
    std::string host;                    // empty without an authority; an IPv6 literal keeps its brackets
    std::optional<std::uint16_t> port;   // none when absent or written empty ("host:")
    std::string path;
    std::optional<std::string> query;    // after "?", without it
    std::optional<std::string> fragment; // after "#", without it

    bool hostIsIPv6() const { return host.size() >= 2 && host.front() == '['; }
    // The host without the brackets of an IPv6 literal ("::1" for "[::1]").
    std::string_view bareHost() const;
};

// The one small, strict URL splitter of the program (libcurl's lower-cases the scheme).
namespace Url {

// Splits `url`, or gives none when it is not an absolute URL written as RFC 3986 allows:
// - a scheme (a letter, then letters, digits, "+", "-" or ".") and ":" must lead;
// - only printable ASCII is allowed, without space and the characters RFC 3986 never allows
//   ("<", ">", "\"", "{", "}", "|", "\\", "^", "`"); every "%" starts two hex digits;
// - "//" starts the authority, which runs to the first "/", "?" or "#"; it holds at most one "@";
// - the host is a bracketed IPv6 literal (hex digits, ":" and ".", with at least one ":"; no zone,
//   no IPvFuture) or a name of unreserved, sub-delimiter and percent-encoded characters;
// - the port is decimal digits up to 65535;
// - the fragment holds no "#".
// Without "//" after the scheme there is no authority: host empty, everything else the path.
std::optional<UrlParts> split(std::string_view url);

// Percent-encodes every byte but RFC 3986's unreserved characters (letters, digits, "-._~") and
// those of `alsoKept`, with upper-case hex digits. Whether the bytes are valid UTF-8 is the caller's
// question.
std::string percentEncode(std::string_view bytes, std::string_view alsoKept = {});

} // namespace Url

} // namespace velmora
