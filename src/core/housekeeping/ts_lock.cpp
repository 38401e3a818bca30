#include "core/housekeeping/ts_lock.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>

#include "core/async/cancel_signal.hpp"
#include "core/async/pause.hpp"
#include "core/housekeeping/ts_import.hpp"
#include "core/store/file_util.hpp"

namespace velmora::TSImport {

namespace {

// The lock file, created empty; -1 with errno set when it cannot be.
int create(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd;
}

// Touches the lock file every keepMs until the signal fires; owns what it uses.
asio::awaitable<void> keep(std::string path, std::shared_ptr<CancelSignal> signal)
{
    while (co_await signal->sleep(TSLock::keepMs))
        ::utimes(path.c_str(), nullptr);
}

} // namespace

asio::awaitable<TSLock> TSLock::acquire(std::filesystem::path file, double timeoutMs)
{
    const std::string name = file.filename().string();
    std::string path = file.string() + ".lock";
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int fd = create(path);
        int e = errno;
        while (fd < 0 && e == EEXIST) {
            const auto age = FileUtil::ageMs(path, FileUtil::nowMs());
            if (!age || *age <= staleMs)
                break;
            // Abandoned by its holder: take it over. One that cannot be removed (a folder with
            // something in it) is waited for like a held one rather than retried without end.
            if (std::remove(path.c_str()) != 0 && errno != ENOENT)
                break;
            fd = create(path);
            e = errno;
        }
        if (fd >= 0) {
            auto signal = std::make_shared<CancelSignal>();
            asio::co_spawn(co_await asio::this_coro::executor, keep(path, signal), asio::detached);
            co_return TSLock(std::move(path), std::move(signal));
        }
        if (e != EEXIST)
            throw ImportError("cannot lock " + name + " (errno " + std::to_string(e) + ")");
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutMs)
            throw ImportError("the TypeScript version is busy (" + name + ".lock); try again");
        co_await Pause::forMs(pollMs);
    }
}

TSLock& TSLock::operator=(TSLock&& other) noexcept
{
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        keeper_ = std::move(other.keeper_);
    }
    return *this;
}

void TSLock::release()
{
    if (!keeper_)
        return;
    keeper_->cancel();
    keeper_.reset();
    ::unlink(path_.c_str());
}

} // namespace velmora::TSImport
