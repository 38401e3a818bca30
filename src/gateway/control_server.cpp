#include "gateway/control_server.hpp"

#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/prefer.hpp>
#include <asio/use_future.hpp>

namespace velmora {

struct ControlServer::State {
    std::string path;
    int fd = -1;
    std::mutex lock;
    bool stopped = false;
    // Counts as the loop's work while the thread lives, so the loop outlives every task the
    // thread hands it: stopping the core loop waits the 100 ms until the thread has seen stop().
    asio::any_io_executor executor;
    Handler handler;

    bool isStopped()
    {
        std::lock_guard guard(lock);
        return stopped;
    }
};

namespace {

constexpr int pollMs = 100;
constexpr int receiveTimeoutS = 2;
constexpr int backlog = 16;

// One connection: the peer's line in, the handler's reply out. Anything amiss closes it silently.
void serve(ControlServer::State& s, int fd)
{
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != ::geteuid())
        return;
    const timeval limit{receiveTimeoutS, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // A peer that stops reading must not hold the thread (and so the gateway's shutdown) for ever:
    // a reply that makes no progress for as long is abandoned.
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

    std::string request;
    std::size_t lineEnd = std::string::npos;
    char chunk[4096];
    while (lineEnd == std::string::npos && request.size() <= ControlSocket::maxRequestBytes) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const std::size_t from = request.size();
        request.append(chunk, static_cast<std::size_t>(n));
        lineEnd = request.find('\n', from);
    }
    if (request.size() > ControlSocket::maxRequestBytes || lineEnd == std::string::npos)
        return;
    request.resize(lineEnd);

    std::string reply;
    try {
        reply = asio::co_spawn(s.executor, s.handler(std::move(request)), asio::use_future).get();
    } catch (...) {
        return; // the handler never fails; a loop torn down under it leaves nothing to say
    }
    reply += '\n';
    (void)ControlSocket::writeAll(fd, reply); // a reply that cannot be written whole is abandoned
}

void acceptLoop(std::shared_ptr<ControlServer::State> s)
{
    while (!s->isStopped()) {
        pollfd waiting{s->fd, POLLIN, 0};
        if (::poll(&waiting, 1, pollMs) <= 0 || !(waiting.revents & POLLIN))
            continue;
        const int fd = ::accept4(s->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        serve(*s, fd);
        ::close(fd);
    }
    ::close(s->fd);
}

[[noreturn]] void fail(const std::string& message)
{
    throw ControlError::failed(message);
}

} // namespace

ControlServer::ControlServer(std::filesystem::path path, asio::any_io_executor executor, Handler handler)
    : path_(std::move(path))
{
    const std::string file = path_.string();
    if (file.size() > ControlSocket::maxPathBytes)
        fail("the control socket path is too long");

    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            fail(path_.filename().string() + " exists and is not a socket");
        ::unlink(file.c_str()); // a stale socket of an earlier run
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("cannot create the control socket (errno " + std::to_string(errno) + ")");
    sockaddr_un address{};
    const unsigned length = ControlSocket::addressOf(file, address);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::chmod(file.c_str(), 0600) != 0
        || ::listen(fd, backlog) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(file.c_str());
        fail("cannot listen on the control socket (errno " + std::to_string(error) + ")");
    }

    state_ = std::make_shared<State>();
    state_->path = file;
    state_->fd = fd;
    state_->executor = asio::prefer(std::move(executor), asio::execution::outstanding_work.tracked);
    state_->handler = std::move(handler);
    std::thread thread(acceptLoop, state_);
    ::pthread_setname_np(thread.native_handle(), "velmora.control");
    thread.detach();
}

ControlServer::~ControlServer()
{
    stop();
}

void ControlServer::stop()
{
    {
        std::lock_guard guard(state_->lock);
        if (state_->stopped)
            return;
        state_->stopped = true;
    }
    ::unlink(state_->path.c_str());
}

} // namespace velmora
