#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error.hpp"

struct sockaddr_un;

namespace velmora {

// An error of the control socket, on either side; what() is its sentence.
class ControlError : public Error {
public:
    enum class Kind { failed, noOwner };

    static ControlError failed(const std::string& message) { return ControlError(Kind::failed, message); }
    static ControlError noOwner() { return ControlError(Kind::noOwner, "no running Velmora gateway answered"); }

    Kind kind() const { return kind_; }
    bool operator==(const ControlError& other) const
    {
        return kind_ == other.kind_ && std::string_view(what()) == other.what();
    }

private:
    ControlError(Kind kind, const std::string& message) : Error(message), kind_(kind) {}
    Kind kind_;
};

// What the control socket's two sides share: the one-line wire and the socket's address.
namespace ControlSocket {

// Longest path in bytes; the address keeps the historical limit of the platform the socket
// was first served on, so one path works for every client.
inline constexpr std::size_t maxPathBytes = 103;
inline constexpr std::size_t maxRequestBytes = 65536;

// Fills `address` for `path` (at most maxPathBytes, checked by the caller) and returns the
// length to pass to bind or connect.
unsigned addressOf(std::string_view path, sockaddr_un& address);

// Writes all of `bytes`, going on after partial writes; false at the first write that fails or
// writes nothing. Never raises SIGPIPE.
bool writeAll(int fd, std::string_view bytes);

} // namespace ControlSocket

} // namespace velmora
