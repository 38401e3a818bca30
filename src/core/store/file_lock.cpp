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
    for (;;) {
        if (::flock(fd.fd, LOCK_EX | LOCK_NB) == 0)
            co_return FileLock(HeldFlock(std::move(sidecar), fd.take()));
        const int e = errno;
        if (e != EWOULDBLOCK && e != EINTR)
            throw FileUtil::FileError("cannot lock " + name + errnoText(e));
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutMs)
            throw FileUtil::FileError("timed out waiting for " + name + ".lock");
        // A cancellation that came before this sleep must end the wait too.
        const auto cs = co_await asio::this_coro::cancellation_state;
        if (cs.cancelled() != asio::cancellation_type::none)
            throw asio::system_error(asio::error::operation_aborted);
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
