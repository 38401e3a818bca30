#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

namespace velmora {

// Sidecar lock around a read-change-write of a shared file: an exclusive flock on "<file>.lock",
// so the file itself can be replaced by rename while the lock is held.
class FileLock {
public:
    // Polls every 5 ms until `timeoutMs` has passed (a time-out of 0 means one attempt).
    // Cancelling the awaiting coroutine ends the wait with asio's operation_aborted.
    static asio::awaitable<FileLock> acquire(std::filesystem::path file, double timeoutMs);

    // An empty object that holds nothing (what a failed acquire leaves in a handler's value slot).
    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // A lock that was never released is released here.
    ~FileLock();

    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    static constexpr double storeTimeoutMs = 3000;

private:
    FileLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_ = -1;
};

// The non-blocking lock on the data folder's "gateway.lock", held by the running gateway.
class OwnerLock {
public:
    // None when another holder has it.
    static std::optional<OwnerLock> tryAcquire(const std::filesystem::path& file);
    // True when someone else holds the lock right now; never leaves it held.
    static bool isHeld(const std::filesystem::path& file);

    OwnerLock() = default;
    OwnerLock(OwnerLock&& other) noexcept;
    OwnerLock& operator=(OwnerLock&& other) noexcept;
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;
    ~OwnerLock();

    void release();
    const std::string& path() const { return path_; }

private:
    OwnerLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_ = -1;
};

} // namespace velmora
