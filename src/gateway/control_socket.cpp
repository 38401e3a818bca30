/*
 * Builds the Unix socket address for a path and sends a whole buffer over a connected socket.
 */
#include "gateway/control_socket.hpp"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

namespace velmora::ControlSocket {

unsigned addressOf(std::string_view path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::size_t n = path.size() < maxPathBytes ? path.size() : maxPathBytes;
    std::memcpy(address.sun_path, path.data(), n);
    // The zeroed struct supplies the null that the + 1 counts: a 10-byte path gives the offset of
    // sun_path plus 11.
    return static_cast<unsigned>(offsetof(sockaddr_un, sun_path) + n + 1);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace velmora::ControlSocket
