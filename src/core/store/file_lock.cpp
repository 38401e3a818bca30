#include "core/store/file_lock.hpp"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/store/file_util.hpp"

namespace velmora {

namespace {

constexpr int openFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;

std::string errnoText(int e)
{
    return " (errno " + std::to_string(e) + ")";
}

// Closes the descriptor on every way out unless handed over.
struct FdGuard {
    int fd;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int take()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

// Waiters take turns: while one waits it holds a shared record lock on the sidecar's first byte
// (an open-file-description lock, apart from the flock that is the lock itself, and dropped with the
// descriptor, also when its process dies). A fresh attempt that sees such a record waits its turn
// with them instead of taking the lock, so a process that lets the lock go and takes it again at once
// cannot keep the waiters out until they time out.
struct flock waitingRecord(short type)
{
    struct flock record {};
    record.l_type = type;
    record.l_whence = SEEK_SET;
    record.l_start = 0;
    record.l_len = 1;
    return record;
}

bool othersWaiting(int fd)
{
    struct flock probe = waitingRecord(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// A mark that cannot be set only costs the waiter its turn, never the lock.
void markWaiting(int fd, bool waiting)
{
    struct flock mark = waitingRecord(waiting ? F_RDLCK : F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &mark);
}

} // namespace

asio::awaitable<FileLock> FileLock::acquire(std::filesystem::path file, double timeoutMs)
{
    const std::string name = file.filename().string();
    std::string sidecar = file.string() + ".lock";
    FdGuard fd{::open(sidecar.c_str(), openFlags, 0600)};
    if (fd.fd < 0)
        throw FileUtil::FileError("cannot lock " + name + errnoText(errno));

    const auto start = std::chrono::steady_clock::now();
    std::optional<asio::steady_timer> timer;
    // Only a caller that may wait defers to the waiters; one that may not (no time, cancelled) tries.
    const auto cancelledAlready = (co_await asio::this_coro::cancellation_state).cancelled();
    bool defer = timeoutMs > 0 && cancelledAlready == asio::cancellation_type::none && othersWaiting(fd.fd);
    bool waiting = false;
    for (;; defer = false) {
        if (!defer) {
            if (::flock(fd.fd, LOCK_EX | LOCK_NB) == 0) {
                if (waiting)
                    markWaiting(fd.fd, false);
                co_return FileLock(HeldFlock(std::move(sidecar), fd.take()));
            }
            const int e = errno;
            if (e != EWOULDBLOCK && e != EINTR)
                throw FileUtil::FileError("cannot lock " + name + errnoText(e));
        }
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutMs)
            throw FileUtil::FileError("timed out waiting for " + name + ".lock");
        // A cancellation that came before this sleep must end the wait too.
        const auto cs = co_await asio::this_coro::cancellation_state;
        if (cs.cancelled() != asio::cancellation_type::none)
            throw asio::system_error(asio::error::operation_aborted);
        if (!waiting) {
            waiting = true;
            markWaiting(fd.fd, true);
        }
        if (!timer)
            timer.emplace(co_await asio::this_coro::executor);
        timer->expires_after(std::chrono::milliseconds(5));
        co_await timer->async_wait(asio::use_awaitable);
    }
}

std::optional<OwnerLock> OwnerLock::tryAcquire(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    FdGuard fd{::open(file.c_str(), openFlags, 0600)};
    if (fd.fd < 0)
        throw FileUtil::FileError("cannot open " + name + errnoText(errno));
    int rc;
    do
        rc = ::flock(fd.fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return OwnerLock(HeldFlock(file.string(), fd.take()));
    if (errno == EWOULDBLOCK)
        return std::nullopt;
    throw FileUtil::FileError("cannot lock " + name + errnoText(errno));
}

bool OwnerLock::isHeld(const std::filesystem::path& file)
{
    try {
        auto lock = tryAcquire(file);
        if (!lock)
            return true;
        lock->release();
        return false;
    } catch (const FileUtil::FileError&) {
        return false;
    }
}

HeldFlock::HeldFlock(HeldFlock&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_)
{
    other.fd_ = -1;
}

HeldFlock& HeldFlock::operator=(HeldFlock&& other) noexcept
{
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void HeldFlock::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace velmora
