/*
 * Exercises the JSON-lines logger against real files: line format, rotation, ordering, locking and
 * shutdown. Events reach the file either through write() on the caller's thread or through the
 * function from fn(), whose events the logger's own thread appends, so tests call flush() before
 * reading the file. Appends take a lock on a ".lock" file beside the log, which the locking tests
 * hold from another descriptor or another process to see how the logger waits. The remaining tests
 * cover field types, timestamps and the names given to exceptions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <asio/error.hpp>
#include <asio/system_error.hpp>
#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/log.hpp"
#include "support/second_process.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

const std::regex tsForm("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z");

TEST(Log, LineFormat)
{
    test::TempDir dir;
    JSONLLogger logger(dir.path());
    // The caller's "ts" must be overwritten by the logger's own time. The expected line also has
    // its keys sorted, the slash unescaped and the accented letter written as it is.
    logger.write({{"event", "ask"}, {"bytes_ms", 12}, {"path", "a/b"}, {"ok", true}, {"ts", "old"},
                  {"ratio", LogField::number(0.5)}, {"text", "caf\u00E9"}});
    const auto lines = linesOf(logger.file());
    ASSERT_EQ(lines.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m,
                                 std::regex("\\{\"bytes_ms\":12,\"event\":\"ask\",\"ok\":true,\"path\":\"a/b\","
                                            "\"ratio\":0\\.5,\"text\":\"caf\u00E9\",\"ts\":\"([^\"]+)\"\\}")))
        << lines[0];
    // m[1] is the captured timestamp, the one part of the line that cannot be known in advance.
    EXPECT_TRUE(std::regex_match(m[1].str(), tsForm));
    EXPECT_EQ(FileUtil::readIfExists(logger.file())->back(), '\n');
    EXPECT_EQ(FileUtil::mode(logger.file()), 0600u);
    EXPECT_EQ(FileUtil::mode(logger.file().string() + ".lock"), 0600u);
}

TEST(Log, FieldKinds)
{
    // Literals pick their own kind; a floating-point value never slips into another kind.
    EXPECT_EQ(LogField("x").value().index(), 0u);
    EXPECT_EQ(LogField(7).value().index(), 1u);
    EXPECT_EQ(LogField(std::uint16_t{7}).value().index(), 1u);
    EXPECT_EQ(LogField::number(0.5).value().index(), 2u);
    EXPECT_EQ(LogField(false).value().index(), 3u);
    // Were a double accepted directly, it could convert silently to an integer or bool, so 0.5
    // might be logged as 0 or true. Callers must go through LogField::number.
    static_assert(!std::is_convertible_v<double, LogField>);
    static_assert(!std::is_convertible_v<float, LogField>);
    static_assert(!std::is_constructible_v<LogField, double>);
}

TEST(Log, TimestampForm)
{
    using namespace std::chrono;
    // The 42 milliseconds and the single-digit parts show the zero padding: ".042", "09:05:07".
    const auto t = sys_days{year{2026} / 3 / 1} + hours{9} + minutes{5} + seconds{7} + milliseconds{42};
    EXPECT_EQ(Log::timestamp(t), "2026-03-01T09:05:07.042Z");
}

TEST(Log, NonFiniteEventIsDroppedAndNextIsWritten)
{
    test::TempDir dir;
    JSONLLogger logger(dir.path());
    // JSON has no form for NaN or infinity, so the whole event is dropped rather than just the
    // field, and the logger stays usable.
    logger.write({{"event", "bad"}, {"v", LogField::number(std::nan(""))}});
    logger.write({{"event", "inf"}, {"v", LogField::number(INFINITY)}});
    logger.write({{"event", "good"}});
    const auto lines = linesOf(logger.file());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "good");
}

TEST(Log, RotatesKeepingThree)
{
    test::TempDir dir;
    const std::int64_t max = 1000;
    JSONLLogger logger(dir.path(), max);
    const std::string base = logger.file().string();
    for (int n = 1; n <= 3; ++n)
        std::ofstream(base + "." + std::to_string(n)) << "copy" << n << "\n";
    // The filler is 999 bytes with no newline, so the first event lands on the same line and the
    // file still counts as one line.
    std::ofstream(base) << std::string(max - 1, 'x');

    logger.write({{"event", "first"}});  // one byte short: appended past the limit
    EXPECT_EQ(linesOf(base).size(), 1u);
    EXPECT_GT(fs::file_size(base), static_cast<std::uintmax_t>(max));
    // Copy 1 is untouched, which shows that the first write did not rotate.
    EXPECT_EQ(linesOf(base + ".1"), std::vector<std::string>{"copy1"});

    // Size is judged before the append. Each copy moves up by one, the live file becomes ".1", and
    // the former ".3" is lost.
    logger.write({{"event", "second"}});  // now rotated first
    ASSERT_EQ(linesOf(base).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(linesOf(base)[0])["event"], "second");
    EXPECT_EQ(linesOf(base + ".2"), std::vector<std::string>{"copy1"});
    EXPECT_EQ(linesOf(base + ".3"), std::vector<std::string>{"copy2"});
    EXPECT_FALSE(fs::exists(base + ".4"));
    // Copy 1 is the former live file: the filler and the first event.
    const auto copy1 = linesOf(base + ".1");
    ASSERT_EQ(copy1.size(), 1u);
    // The event starts at offset 999, straight after the filler.
    EXPECT_EQ(copy1[0].find("{\"event\":\"first\""), static_cast<std::size_t>(max - 1));
}

TEST(Log, FunctionKeepsOrderAndNeverThrows)
{
    test::TempDir dir;
    {
        JSONLLogger logger(dir.path());
        const LogFn log = logger.fn();
        for (int i = 0; i < 500; ++i)
            log({{"event", "n"}, {"i", i}});
        // Without this wait, the file could be read before the logger's thread had appended all
        // 500 events.
        logger.flush();
        const auto lines = linesOf(logger.file());
        ASSERT_EQ(lines.size(), 500u);
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(nlohmann::json::parse(lines[static_cast<std::size_t>(i)])["i"], i);
    }
    // The logger does not create a missing folder: the event is lost, and neither the call nor
    // flush() throws.
    JSONLLogger nowhere(dir / "missing" / "Logs");
    nowhere.fn()({{"event", "lost"}});
    nowhere.flush();
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(Log, TheEndWaitsAboutASecondForALockHeldElsewhereThenDropsAndCounts)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds heldFor; // after the end began; longer than the drain: for ever
        std::size_t written;
    };
    const Case cases[] = {
        {"lock let go within the drain", std::chrono::milliseconds(200), 3},
        {"lock kept", std::chrono::hours(1), 0},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        auto logger = std::make_unique<JSONLLogger>(dir.path());
        const fs::path file = logger->file();
        // Another holder of the log's lock (another descriptor excludes like another process).
        const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        logger->fn()({{"event", "one"}});
        logger->fn()({{"event", "two"}});
        logger->fn()({{"event", "three"}});
        // The counter is static and shared by every logger in the process, so only its increase is
        // compared.
        const auto droppedBefore = JSONLLogger::droppedAtStop();
        const auto start = std::chrono::steady_clock::now();
        // The logger is destroyed on another thread so that this one can release the lock while
        // the destructor is still waiting for it.
        auto ended = std::async(std::launch::async, [&] { logger.reset(); });
        // In the first case the wait runs out after 200 ms and the lock is then released. In the
        // second, the hour is capped at 10 s, and the destructor has to give up by itself before
        // that.
        const bool endedInTime = ended.wait_for(std::min<std::chrono::milliseconds>(c.heldFor, std::chrono::seconds(10)))
                                 == std::future_status::ready;
        ::close(held);
        ended.wait();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (c.written == 0) {
            EXPECT_TRUE(endedInTime) << c.name << ": the end waited for the lock";
            // The lower bound shows that the logger really waited for the lock before dropping its
            // events; the upper one leaves room for a slow machine.
            EXPECT_GE(ms, 900) << c.name;
            EXPECT_LT(ms, 5000) << c.name;
        }
        EXPECT_EQ(linesOf(file).size(), c.written) << c.name;
        // Each of the three events is either written or counted as dropped.
        EXPECT_EQ(JSONLLogger::droppedAtStop() - droppedBefore, 3 - c.written) << c.name;
    }
}

TEST(Log, AnAppendWaitsForAnotherProcessHoldingTheLogLock)
{
    // Both ways of appending must respect the lock, so the same scenario runs once for each.
    const struct {
        const char* how;
        std::function<void(JSONLLogger&)> append;
    } ways[] = {
        {"on the caller's thread", [](JSONLLogger& logger) { logger.write({{"event", "ours"}}); }},
        {"by the logger's thread",
         [](JSONLLogger& logger) {
             logger.fn()({{"event", "ours"}});
             logger.flush();
         }},
    };
    for (const auto& way : ways) {
        test::TempDir dir;
        JSONLLogger logger(dir.path());
        const fs::path file = logger.file();
        // The other process appends its own line while it holds the lock, a little later.
        int held = -1;
        // The first callback takes the lock and reports success; the second writes and lets go.
        // They share the descriptor through "held", and closing it releases the lock.
        test::SecondProcess other(
            [&] {
                held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                return held >= 0 && ::flock(held, LOCK_EX) == 0;
            },
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::ofstream(file, std::ios::app) << "{\"event\":\"other\"}\n";
                ::close(held);
            });
        // The append may start only once the other side holds the lock; otherwise our line could
        // rightly come first.
        ASSERT_TRUE(other.ready()) << way.how;
        way.append(logger);
        EXPECT_TRUE(other.finish()) << way.how;
        const auto lines = linesOf(file);
        ASSERT_EQ(lines.size(), 2u) << way.how;
        // The other line is written only after 300 ms, so it can come first only if our append
        // waited.
        EXPECT_EQ(lines[0], "{\"event\":\"other\"}") << way.how;
        EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "ours") << way.how;
    }
}

TEST(Log, ErrorNames)
{
    // The parameter is taken by its concrete type, so make_exception_ptr stores that type and not
    // a base class.
    auto name = [](auto error) { return Log::errorName(std::make_exception_ptr(error)); };
    EXPECT_EQ(Log::errorName(nullptr), "non-error");
    // Only the aborted operation gets its own name; another asio error code under the same
    // exception type is "other".
    EXPECT_EQ(name(asio::system_error(asio::error::operation_aborted)), "AbortError");
    EXPECT_EQ(name(asio::system_error(asio::error::connection_refused)), "other");
    EXPECT_EQ(name(std::runtime_error("x")), "other");
    EXPECT_EQ(name(Error("x")), "other");
    // The parse error is obtained by making the library throw it.
    try {
        (void)nlohmann::json::parse("{");
    } catch (...) {
        EXPECT_EQ(Log::errorName(std::current_exception()), "SyntaxError");
    }
}

} // namespace
} // namespace velmora
