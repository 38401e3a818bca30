/*
 * Makes one blocking exchange over a Unix stream socket: connect, send the request as a line, then
 * collect bytes until a line feed ends the reply. Each way out after the socket exists closes it.
 */
#include "gateway/control_client.hpp"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::ControlClient {

namespace {

// Closes the descriptor however the call ends.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

} // namespace

std::string call(const std::filesystem::path& path, std::string_view request, std::int64_t timeoutMs)
{
    const std::string file = path.string();
    // A longer path would be cut short and reach another socket.
    if (file.size() > ControlSocket::maxPathBytes)
        throw ControlError::failed("the control socket path is too long");

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw ControlError::failed("cannot create a socket (errno " + std::to_string(errno) + ")");
    // Taken only after the check above, so the destructor never gets -1.
    const Descriptor owned{fd};

    sockaddr_un address{};
    const unsigned length = ControlSocket::addressOf(file, address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        throw ControlError::noOwner();

    // 0 would mean "wait for ever" to the socket.
    const std::int64_t ms = std::clamp<std::int64_t>(timeoutMs, 1, 86'400'000);
    // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
    const timeval limit{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    std::string line(request);
    line += '\n';
    if (!ControlSocket::writeAll(fd, line))
        throw ControlError::noOwner();

    std::string reply;
    char chunk[65536];
    // A reply may come in several pieces, so reading goes on until the last byte so far is a line
    // feed.
    while (reply.empty() || reply.back() != '\n') {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the peer closed; a negative result includes an expired time limit. A partial
        // line then has no line feed and fails below.
        if (n <= 0)
            break;
        reply.append(chunk, static_cast<std::size_t>(n));
    }
    const auto end = reply.find('\n');
    if (end == std::string::npos)
        throw ControlError::failed("the gateway did not answer");
    reply.resize(end);
    return reply;
}

} // namespace velmora::ControlClient
