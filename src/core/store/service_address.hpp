#pragma once

#include <string_view>

// The bot service's public addresses, in one place: the login file's origin check and the
// wire client's default both derive from them.
namespace velmora::ServiceAddress {

inline constexpr std::string_view origin = "https://api.varezid.com";
inline constexpr std::string_view sessions = "https://api.varezid.com/v0/grokbot/sessions";
static_assert(sessions.substr(0, origin.size()) == origin && sessions[origin.size()] == '/');
// The page of the service's dashboard where users make API keys.
inline constexpr std::string_view keysPage = "https://varezid.com/dashboard/api-keys";

// Whether a bot-service address may be used without an injected transport: exactly the public
// sessions address, or an http address on a loopback host (127.0.0.1, localhost, ::1) with any
// port and path and no user, password, query or fragment.
bool isAllowedBase(std::string_view address);

} // namespace velmora::ServiceAddress
