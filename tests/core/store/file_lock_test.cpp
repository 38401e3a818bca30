/*
 * Checks two kinds of file lock: FileLock, a coroutine that waits with a timeout on a ".lock" file
 * beside the data file, and OwnerLock, which is tried once and never waits. Most FileLock tests
 * hold the lock and then probe it from the same event loop, measuring how long the wait took or
 * which error ended it. The tests across processes fork a child and use pipes, so that the parent
 * probes only once the child really has the lock. A final load test has eight processes update one
 * JSON file and counts lost changes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "core/async/core_loop.hpp"
#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"
#include "support/elapsed.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Clock;
using test::msSince;

// The count includes "." and ".." and the descriptor opendir itself uses. That surplus is the same
// on each call, so only the difference between two counts means anything.
int openDescriptors()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

// The path is taken by value because the coroutine runs after the caller's temporary has gone. The
// result goes through a reference, so that variable must outlive the event loop's run.
asio::awaitable<void> timedAcquire(fs::path file, double& waited)
{
    const auto start = Clock::now();
    auto lock = co_await FileLock::acquire(file, 3000);
    waited = msSince(start);
    lock.release();
}

// Probes the lock: an empty string means it was obtained, and it is released at once so the probe
// changes nothing. Only FileError is turned into text, and other exceptions fail the test.
std::string errorOf(asio::io_context& ctx, const fs::path& file, double timeoutMs)
{
    try {
        runBlocking(ctx, FileLock::acquire(file, timeoutMs)).release();
        return "";
    } catch (const FileUtil::FileError& e) {
        return e.what();
    }
}

class FileLockTest : public ::testing::Test {
protected:
    test::TempDir dir;
    asio::io_context ctx;
    fs::path config() const { return dir / "config.json"; }
};

TEST_F(FileLockTest, SidecarIsCreatedPrivateAndStays)
{
    auto lock = runBlocking(ctx, FileLock::acquire(config(), 3000));
    EXPECT_EQ(lock.path(), config().string() + ".lock");
    EXPECT_EQ(FileUtil::mode(lock.path()), 0600u);
    // Releasing leaves the ".lock" file in place. The data file itself was never created, since
    // locking touches only its neighbour.
    lock.release();
    EXPECT_TRUE(fs::exists(config().string() + ".lock"));
    EXPECT_FALSE(fs::exists(config()));
}

TEST_F(FileLockTest, SecondHolderWaitsUntilRelease)
{
    auto first = runBlocking(ctx, FileLock::acquire(config(), 3000));
    // The negative start value fails the lower bound below if the coroutine never got the lock.
    double waited = -1;
    asio::co_spawn(ctx, timedAcquire(config(), waited), asio::detached);
    // Waiter and releasing timer share one loop, so this works only if the waiting acquire gives
    // the thread back instead of blocking it.
    asio::steady_timer release(ctx, std::chrono::milliseconds(50));
    release.async_wait([&](std::error_code) { first.release(); });
    // The loop has already been run for the first lock, and without a restart run() could return
    // at once.
    ctx.restart();
    ctx.run();
    // The bound is slightly below 50 ms because the timer is armed before the coroutine takes its
    // start time.
    EXPECT_GE(waited, 45);
    EXPECT_LT(waited, 200);
}

TEST_F(FileLockTest, TimesOutWhileHeld)
{
    auto held = runBlocking(ctx, FileLock::acquire(config(), 3000));
    const auto start = Clock::now();
    EXPECT_EQ(errorOf(ctx, config(), 120), "timed out waiting for config.json.lock");
    EXPECT_GE(msSince(start), 120);
    EXPECT_LT(msSince(start), 600);

    const auto once = Clock::now();
    // A timeout of 0 still makes one attempt but does not wait after it, which turns acquire into
    // a plain test.
    EXPECT_EQ(errorOf(ctx, config(), 0), "timed out waiting for config.json.lock");
    EXPECT_LT(msSince(once), 50);
}

TEST_F(FileLockTest, ErrorsNameTheLockedFile)
{
    // Taking a lock does not create missing folders. The message names the data file, while a
    // timeout names the ".lock" file.
    EXPECT_EQ(errorOf(ctx, dir / "nowhere" / "state.json", 0),
              "cannot lock state.json (errno " + std::to_string(ENOENT) + ")");
    // The link points at nothing, so following it would create a file elsewhere. ELOOP shows that
    // the lock file is opened without following links.
    fs::create_symlink(dir / "elsewhere", dir / "tokens.json.lock");
    EXPECT_EQ(errorOf(ctx, dir / "tokens.json", 0), "cannot lock tokens.json (errno " + std::to_string(ELOOP) + ")");
}

TEST_F(FileLockTest, CancelEndsTheWaitAndClosesTheDescriptor)
{
    auto held = runBlocking(ctx, FileLock::acquire(config(), 3000));
    // The timer brings up the loop's own descriptors before the count.
    asio::steady_timer timer(ctx, std::chrono::milliseconds(30));
    // Counted while the first lock is held, so a match at the end means the cancelled waiter
    // closed its own descriptor and the holder kept its one.
    const int before = openDescriptors();
    asio::cancellation_signal cancel;
    std::exception_ptr outcome;
    bool done = false;
    const auto start = Clock::now();
    asio::co_spawn(ctx, FileLock::acquire(config(), 3000),
                   asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e, FileLock) {
                       outcome = e;
                       done = true;
                   }));
    // At 30 ms the lock is still held, so the cancellation arrives in the middle of the wait.
    timer.async_wait([&](std::error_code) { cancel.emit(asio::cancellation_type::terminal); });
    ctx.restart();
    ctx.run();
    ASSERT_TRUE(done);
    EXPECT_LT(msSince(start), 500);
    try {
        std::rethrow_exception(outcome);
    } catch (const asio::system_error& e) {
        EXPECT_EQ(e.code(), asio::error::operation_aborted);
    } catch (...) {
        FAIL() << "not a cancellation";
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FileLockTest, ACancelledCallerStillGetsALockThatIsFree)
{
    // The caller is cancelled before the acquire makes its first attempt (a caller that goes on after
    // a cancel, as a write that must finish does): the attempt is made all the same, and the lock it
    // got is returned rather than dropped for the cancellation.
    asio::cancellation_signal cancel;
    std::exception_ptr outcome;
    std::optional<FileLock> got;
    // The lambda is kept in a named variable because the coroutine uses its captures while
    // running, so the lambda must outlive it.
    auto caller = [&]() -> asio::awaitable<void> {
        // By default a co_await throws once the coroutine is cancelled. Switching that off lets
        // control reach acquire after the emit below.
        co_await asio::this_coro::throw_if_cancelled(false);
        cancel.emit(asio::cancellation_type::terminal);
        got.emplace(co_await FileLock::acquire(config(), 3000));
    };
    asio::co_spawn(ctx, caller(), asio::bind_cancellation_slot(cancel.slot(), [&](std::exception_ptr e) { outcome = e; }));
    ctx.run();
    EXPECT_FALSE(outcome);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->held());
    // The lock is really held and not just reported so: a second attempt is refused until the
    // release.
    EXPECT_EQ(errorOf(ctx, config(), 0), "timed out waiting for config.json.lock");
    got->release();
    EXPECT_EQ(errorOf(ctx, config(), 0), "");
}

TEST_F(FileLockTest, OwnerLockInOneProcess)
{
    const fs::path file = dir / "gateway.lock";
    EXPECT_FALSE(OwnerLock::isHeld(file));
    auto first = OwnerLock::tryAcquire(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(FileUtil::mode(file), 0600u);
    // Refused even within one process. A lock owned by the process as a whole, like classic fcntl
    // record locks, would let this second attempt through.
    EXPECT_FALSE(OwnerLock::tryAcquire(file));
    EXPECT_TRUE(OwnerLock::isHeld(file));
    first->release();
    EXPECT_FALSE(OwnerLock::isHeld(file));
    EXPECT_TRUE(OwnerLock::tryAcquire(file));  // isHeld never left it held

    // For a missing folder isHeld simply answers no, while tryAcquire throws, because it cannot
    // create the file there.
    EXPECT_FALSE(OwnerLock::isHeld(dir / "missing" / "gateway.lock"));
    try {
        OwnerLock::tryAcquire(dir / "missing" / "gateway.lock");
        FAIL();
    } catch (const FileUtil::FileError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open gateway.lock (errno " + std::to_string(ENOENT) + ")");
    }
}

TEST_F(FileLockTest, OwnerLockHeldByAnotherProcess)
{
    const fs::path file = dir / "gateway.lock";
    // The first pipe tells the parent that the child has tried the lock, and the second keeps the
    // child alive, and so holding it, until the parent has finished looking.
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves through _exit, which runs no destructors, so it is the end of the
        // process that frees this lock.
        auto lock = OwnerLock::tryAcquire(file);
        char c = lock ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(finish[0], &c, 1);
        ::_exit(lock ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(OwnerLock::isHeld(file));
    EXPECT_FALSE(OwnerLock::tryAcquire(file));
    // Sidecar locks exclude across processes the same way.
    (void)!::write(finish[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The holder's end gives the lock up.
    EXPECT_FALSE(OwnerLock::isHeld(file));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        ::close(fd);
}

TEST_F(FileLockTest, SidecarLockExcludesAnotherProcess)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child uses a loop of its own, because the inherited one shares kernel state with the
        // parent after the fork.
        asio::io_context own;
        auto lock = runBlocking(own, FileLock::acquire(config(), 0));
        (void)!::write(ready[1], "y", 1);
        ::usleep(150 * 1000);
        lock.release();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has the lock, so the attempt with timeout 0 below cannot come too
    // early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(errorOf(ctx, config(), 0), "timed out waiting for config.json.lock");
    const auto start = Clock::now();
    EXPECT_EQ(errorOf(ctx, config(), 3000), "");
    // The child sleeps for 150 ms, but part of that may have passed before the clock started,
    // hence the low bound.
    EXPECT_GE(msSince(start), 50);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Eight processes each make 500 changes of one file under its lock, as the stores do (read, change,
// atomic write) and one right after the other: a waiter is never overtaken for long by a process
// that lets go and takes the lock again, so no change times out and none is lost.
TEST_F(FileLockTest, EightProcessesChangingOneFileAllGetTheirTurn)
{
    constexpr int processes = 8;
    constexpr int changes = 500;
    // The file exists before the fork, so each child can read it without handling a missing one.
    FileUtil::writeJSON(config(), nlohmann::json::object());
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            asio::io_context own;
            // Failures are counted rather than asserted in the child, and the exit status carries
            // the number back to the parent.
            int failures = 0;
            std::ofstream waits(dir / ("waits-" + std::to_string(p)));
            for (int i = 0; i < changes; ++i) {
                try {
                    const auto asked = Clock::now();
                    auto lock = runBlocking(own, FileLock::acquire(config(), FileLock::storeTimeoutMs));
                    waits << msSince(asked) << '\n';
                    nlohmann::json data = *FileUtil::readJSONValue(config());
                    // Each process raises only its own counter, but all counters share one object.
                    // A write based on an outdated read would therefore put back another process's
                    // older count, which the parent sees as a total below 500.
                    data[std::to_string(p)] = data.value(std::to_string(p), 0) + 1;
                    // A write to a real disk takes a while (a synced write on a laptop: milliseconds).
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    FileUtil::writeJSON(config(), data);
                    lock.release();
                } catch (const std::exception&) {
                    ++failures;
                }
            }
            // Closed by hand because _exit would drop the buffered lines. The failure count is
            // capped because an exit status keeps only 8 bits: 256 failures would look like 0.
            waits.close();
            ::_exit(std::min(failures, 100));
        }
        children.push_back(child);
    }
    // All children are waited for first, so the file and the wait logs are complete when they are
    // read.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "changes that failed in process " << child;
    }
    const nlohmann::json data = *FileUtil::readJSONValue(config());
    std::vector<double> waits;
    for (int p = 0; p < processes; ++p) {
        EXPECT_EQ(data.value(std::to_string(p), 0), changes) << "process " << p;
        std::ifstream in(dir / ("waits-" + std::to_string(p)));
        for (double ms = 0; in >> ms;)
            waits.push_back(ms);
    }
    ASSERT_FALSE(waits.empty());
    std::sort(waits.begin(), waits.end());
    // With all 4000 waits recorded, the median is entry 2000 and p99 entry 3960 of the sorted
    // list. The figures are printed for the reader and no limit is checked.
    std::printf("lock waits: median %.1f ms, p99 %.1f ms, longest %.1f ms\n", waits[waits.size() / 2],
                waits[waits.size() * 99 / 100], waits.back());
}

} // namespace
} // namespace velmora
