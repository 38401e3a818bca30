/*
 * Appends log events as JSON lines to a file that several processes may share. fn() gives out a
 * function that only queues; the writer thread in run() takes one event at a time and passes it to
 * Impl::write(), which stamps and encodes it, takes the sidecar lock, rotates and appends.
 * JSONLLogger::write() goes the same way on the caller's thread, past the queue. One mutex guards
 * the queue and the stop state, and the file work runs without it.
 */
#include "core/store/log.hpp"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio/error.hpp>
#include <asio/system_error.hpp>
#include <nlohmann/json.hpp>

#include "core/error.hpp"

namespace velmora {

namespace Log {

std::string errorName(const std::exception_ptr& error)
{
    if (!error)
        return "non-error";
    try {
        std::rethrow_exception(error);
    } catch (const asio::system_error& e) {
        if (e.code() == asio::error::operation_aborted)
            return "AbortError";
        return "other";
    } catch (const Error& e) {
        return e.logName();
    } catch (const nlohmann::json::exception&) {
        return "SyntaxError";
    } catch (...) {
        return "other";
    }
}

std::string timestamp(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long frac = static_cast<long>(ms % 1000);
    // Division truncates towards zero, so times before 1970 leave a negative remainder: -1 ms
    // gives 0 s and -1, corrected to -1 s and 999, which prints as 23:59:59.999.
    if (frac < 0) {
        frac += 1000;
        --secs;
    }
    std::tm tm {};
    ::gmtime_r(&secs, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    return buf;
}

std::string encodeLine(const LogEvent& event)
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, field] : event) {
        bool finite = true;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, double>)
                    finite = std::isfinite(v);
                object[name] = v;
            },
            field.value());
        // JSON has no form for NaN or infinity, and dump() would write null; the whole event is
        // given up instead.
        if (!finite)
            return {};
    }
    // Invalid UTF-8 is replaced, since the default handler would throw, and an exception leaving
    // the writer thread ends the process. Line feeds inside strings are escaped, which keeps an
    // event on one line.
    std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    return line;
}

} // namespace Log

namespace {

// Shared by the loggers of the process, so the count can still be read after a logger has ended.
std::atomic<std::uint64_t> stopDrops{0};

} // namespace

struct JSONLLogger::Impl {
    using Clock = std::chrono::steady_clock;

    std::filesystem::path file;
    std::int64_t maxBytes;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<LogEvent> queue;
    // True while an event is off the queue but not yet dealt with; flush() would otherwise return
    // too early.
    bool writing = false;
    bool stopping = false;
    Clock::time_point stopBy;
    std::thread writer;

    Impl(std::filesystem::path f, std::int64_t max) : file(std::move(f)), maxBytes(max)
    {
        // Started in the body, after the members run() uses have been initialised.
        writer = std::thread([this] { run(); });
    }

    // The last events get about a second: a log lock another process keeps must not keep this one
    // from ending. What is still queued then is dropped and counted.
    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            stopBy = Clock::now() + JSONLLogger::finalDrain;
        }
        wake.notify_all();
        writer.join();
    }

    // Under `mutex`.
    bool pastStop() const { return stopping && Clock::now() >= stopBy; }

    void push(LogEvent event)
    {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(event));
        }
        wake.notify_one();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) {
                if (stopping)
                    return;
                continue;
            }
            if (pastStop()) {
                stopDrops += queue.size();
                queue.clear();
                idle.notify_all();
                return;
            }
            LogEvent event = std::move(queue.front());
            queue.pop_front();
            writing = true;
            // Released so that push() does not wait for the disk; lockSidecar() also locks this
            // mutex and would deadlock otherwise.
            lock.unlock();
            const bool written = write(std::move(event), true);
            lock.lock();
            writing = false;
            if (!written) {
                // The 1 is the event already taken off the queue: with 3 more waiting, 4 are
                // counted.
                stopDrops += 1 + queue.size();
                queue.clear();
            }
            if (queue.empty())
                idle.notify_all();
        }
    }

    // The sidecar lock, waited for without a time-out; from the writer thread (`bounded`) only until
    // the final drain's time is up. False when it gave up.
    bool lockSidecar(int fd, bool bounded)
    {
        if (!bounded) {
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            return true;
        }
        // Polls, because a blocking flock() would not notice the deadline.
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
                return true; // a lock that cannot be taken at all only loses the locking
            std::unique_lock lock(mutex);
            if (pastStop())
                return false;
            wake.wait_for(lock, std::chrono::milliseconds(5));
        }
    }

    void flush()
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && !writing; });
    }

    void rotate()
    {
        struct stat st {};
        // The size is tested before the append, so a file can pass maxBytes by its last line: at a
        // limit of 1000, 999 bytes plus 200 make 1199, and the next write rotates.
        if (::stat(file.c_str(), &st) != 0 || st.st_size < maxBytes)
            return;
        const std::string base = file.string();
        // Goes from the highest number down so that no file still to be moved is overwritten: with
        // a keep of 3, .2 becomes .3, .1 becomes .2, then the log itself .1.
        for (int n = Log::keep - 1; n >= 1; --n)
            ::rename((base + "." + std::to_string(n)).c_str(), (base + "." + std::to_string(n + 1)).c_str());
        ::rename(base.c_str(), (base + ".1").c_str());
    }

    // False only when the writer thread gave the event up at the end (see lockSidecar).
    bool write(LogEvent event, bool bounded)
    {
        // The time of writing, not of queueing; it replaces a "ts" the caller set.
        event.insert_or_assign("ts", LogField(Log::timestamp(std::chrono::system_clock::now())));
        const std::string line = Log::encodeLine(event);
        // Reported as handled, since false would make run() drop the rest of the queue.
        if (line.empty())
            return true;

        // A separate file, because rotate() renames the log and a lock on it would move along with
        // the old file.
        const std::string sidecar = file.string() + ".lock";
        const int lockFd = ::open(sidecar.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lockFd >= 0 && !lockSidecar(lockFd, bounded)) {
            ::close(lockFd);
            return false;
        }

        rotate();
        // Opened only after the rotation, or the line would go to the renamed file.
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // A short write is continued so that a line is never torn.
            std::size_t done = 0;
            while (done < line.size()) {
                const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
                if (n > 0)
                    done += static_cast<std::size_t>(n);
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    break;
            }
            ::close(fd);
        }

        if (lockFd >= 0) {
            ::flock(lockFd, LOCK_UN);
            ::close(lockFd);
        }
        return true;
    }
};

JSONLLogger::JSONLLogger(std::filesystem::path dir, std::int64_t maxBytes)
    : impl_(std::make_shared<Impl>(std::move(dir) / "velmora.jsonl", maxBytes))
{
}

JSONLLogger::~JSONLLogger() = default;

LogFn JSONLLogger::fn()
{
    // The function keeps the writer alive; the last holder drains the queue and ends it.
    return [impl = impl_](LogEvent event) { impl->push(std::move(event)); };
}

void JSONLLogger::write(LogEvent event)
{
    // Waits for the sidecar lock without a deadline, and can land ahead of events queued earlier.
    impl_->write(std::move(event), false);
}

std::uint64_t JSONLLogger::droppedAtStop()
{
    return stopDrops.load();
}

void JSONLLogger::rotate()
{
    impl_->rotate();
}

void JSONLLogger::flush()
{
    impl_->flush();
}

const std::filesystem::path& JSONLLogger::file() const
{
    return impl_->file;
}

} // namespace velmora
