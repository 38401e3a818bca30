/*
 * Holds a loopback port by binding and listening without accepting. The constructor either ends
 * with a listening socket and its port or throws.
 */
#include "support/taken_port.hpp"

#include <cerrno>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

TakenPort::TakenPort()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved first, as close() may change errno. The socket is closed here because the
        // destructor does not run when a constructor throws.
        const int e = errno;
        close();
        throw std::system_error(e, std::generic_category(), "listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
}

TakenPort::~TakenPort()
{
    close();
}

// May be called repeatedly; `port_` keeps its number afterwards.
void TakenPort::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace velmora::test
