#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

namespace velmora {

// A descriptor that carries an exclusive flock; moving hands the lock over, destruction gives it up.
class HeldFlock {
public:
    HeldFlock() = default;
    HeldFlock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    HeldFlock(HeldFlock&& other) noexcept;
    HeldFlock& operator=(HeldFlock&& other) noexcept;
    HeldFlock(const HeldFlock&) = delete;
    HeldFlock& operator=(const HeldFlock&) = delete;
    ~HeldFlock() { release(); }

    // Unlocks and closes; outcomes are ignored.
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Sidecar lock around a read-change-write of a shared file: an exclusive flock on "<file>.lock",
// so the file itself can be replaced by rename while the lock is held.
class FileLock {
public:
    // Polls every 5 ms until `timeoutMs` has passed (a time-out of 0 means one attempt). Waiters
    // take turns: a fresh attempt that finds others waiting waits with them rather than taking the
    // lock from them. Cancelling the awaiting coroutine ends the wait with asio's operation_aborted;
    // a caller already cancelled still makes one attempt, and gets a lock that is free.
    static asio::awaitable<FileLock> acquire(std::filesystem::path file, double timeoutMs);

    // An empty object that holds nothing (what a failed acquire leaves in a handler's value slot).
    // A lock that was never released is released when the object goes.
    FileLock() = default;

    void release() { lock_.release(); }
    bool held() const { return lock_.held(); }
    const std::string& path() const { return lock_.path(); }

    static constexpr double storeTimeoutMs = 3000;

private:
    explicit FileLock(HeldFlock lock) : lock_(std::move(lock)) {}
    HeldFlock lock_;
};

// The non-blocking lock on the data folder's "gateway.lock", held by the running gateway.
class OwnerLock {
public:
    // None when another holder has it.
    static std::optional<OwnerLock> tryAcquire(const std::filesystem::path& file);
    // True when someone else holds the lock right now; never leaves it held.
    static bool isHeld(const std::filesystem::path& file);

    OwnerLock() = default;

    void release() { lock_.release(); }
    bool held() const { return lock_.held(); }
    const std::string& path() const { return lock_.path(); }

private:
    explicit OwnerLock(HeldFlock lock) : lock_(std::move(lock)) {}
    HeldFlock lock_;
};

} // namespace velmora
