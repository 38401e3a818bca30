#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gateway/control_socket.hpp"

// The asking side of the control socket, for other processes of the same user.
namespace velmora::ControlClient {

// Sends one request line and returns the reply line, both without their line feed. Blocks the
// calling thread; each read waits at most `timeoutMs` (at least 1). Throws ControlError:
// noOwner when nobody listens or the request cannot be sent, failed "the gateway did not answer"
// when no whole line comes back, failed for a path longer than the socket takes.
std::string call(const std::filesystem::path& path, std::string_view request, std::int64_t timeoutMs);

} // namespace velmora::ControlClient
