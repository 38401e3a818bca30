#pragma once

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>

#include "core/async/core_loop.hpp"

namespace velmora::test {

// The sentence of what `f` throws, or "" when it returns.
inline std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

inline std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void spit(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// About `bytes` bytes of JSON: arrays nested as deep as they fit. The parser takes it; copying or
// walking the value recursively would run out of stack.
inline std::string deeplyNested(std::size_t bytes = 1 << 20)
{
    return std::string(bytes / 2, '[') + std::string(bytes / 2, ']');
}

// Runs one coroutine to its end on a private loop.
template <class T>
T run(asio::awaitable<T> work)
{
    asio::io_context ctx;
    return runBlocking(ctx, std::move(work));
}

inline void run(asio::awaitable<void> work)
{
    asio::io_context ctx;
    runBlocking(ctx, std::move(work));
}

// While alive, every file write of this process that would make a file larger than `limitBytes`
// fails (EFBIG), even for root: the private write then fails before its rename and leaves the
// target untouched.
class FailingWrites {
public:
    explicit FailingWrites(rlim_t limitBytes = 8)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = limitBytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FailingWrites()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace velmora::test
