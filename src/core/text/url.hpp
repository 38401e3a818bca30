#pragma once

#include <optional>
#include <string_view>

// URL components exactly as written (RFC 3986): no case folding, no percent-decoding, and an
// empty query, fragment, port or user part still counts as present. Shared by every check of a
// configured or typed address.
namespace velmora::Url {

struct Parts {
    std::string_view scheme;
    bool hasAuthority = false;
    std::optional<std::string_view> userinfo;
    // The host as written; an IP literal without its brackets ("::1" for "[::1]").
    std::string_view host;
    bool ipLiteral = false;
    std::optional<std::string_view> port;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;

    // The port as a number: none when absent, empty or above 65535.
    std::optional<int> portNumber() const;
};

// None when the text is not a URL with a scheme, or a component holds a character its grammar
// does not allow. The parts view into `text`.
std::optional<Parts> parse(std::string_view text);

} // namespace velmora::Url
