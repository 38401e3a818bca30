#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>

namespace velmora {
class CancelSignal;
}

namespace velmora::TSImport {

// A lock on one file of the earlier folder by that version's convention: "<file>.lock" exists
// while held, and its holder touches it every keepMs; one untouched for more than staleMs is
// abandoned and may be taken over.
class TSLock {
public:
    static constexpr double staleMs = 10000;
    static constexpr std::int64_t keepMs = 2000;
    static constexpr std::int64_t pollMs = 15;
    static constexpr double timeoutMs = 3000;

    // Waits up to `timeoutMs` for the lock (ImportError "the TypeScript version is busy (...)"
    // when it stays taken) and starts the keeper on the awaiting coroutine's executor.
    static asio::awaitable<TSLock> acquire(std::filesystem::path file, double timeoutMs);

    TSLock() = default;
    TSLock(TSLock&& other) noexcept = default;
    TSLock& operator=(TSLock&& other) noexcept;
    TSLock(const TSLock&) = delete;
    TSLock& operator=(const TSLock&) = delete;
    ~TSLock() { release(); }

    // Stops the keeper and removes the lock file; errors are ignored.
    void release();
    bool held() const { return keeper_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    TSLock(std::string path, std::shared_ptr<CancelSignal> keeper) : path_(std::move(path)), keeper_(std::move(keeper))
    {
    }

    std::string path_;
    std::shared_ptr<CancelSignal> keeper_;
};

} // namespace velmora::TSImport
