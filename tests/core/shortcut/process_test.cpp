/*
 * Runs real shell commands through Process and small jobs through WorkerPool, checking what comes
 * back on success and on failure. Process tells a failed command, reported by status, from a tool
 * that cannot start.
 */
#include "core/shortcut/process.hpp"

#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "core/async/worker_pool.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

TEST(Process, StatusOutputAndStartFailure)
{
    // The first argument after the script becomes the shell's $0, so "a b", $HOME and the quote
    // must come out untouched: nothing splits or expands them on the way. A command killed by
    // signal 9 reports 128 + 9 = 137.
    const struct {
        std::vector<std::string> args;
        bool capture;
        int status;
        std::string output;
    } cases[] = {
        {{"-c", "printf 'a\\nb'; echo err >&2"}, true, 0, "a\nb"},
        {{"-c", "read line; echo \"[$line]\"; exit 4"}, true, 4, "[]\n"}, // standard input is empty
        {{"-c", "echo hidden"}, false, 0, ""},
        {{"-c", "kill -9 $$"}, true, 128 + 9, ""},
        {{"-c", "printf '%s|' \"$0\" \"$@\"", "a b", "$HOME", "'"}, true, 0, "a b|$HOME|'|"},
    };
    for (const auto& c : cases) {
        const Process::Outcome o = Process::run("/bin/sh", c.args, c.capture);
        EXPECT_EQ(o.status, c.status) << c.args[1];
        EXPECT_EQ(o.output, c.output) << c.args[1];
    }
    EXPECT_THROW(Process::run("/nonexistent/tool", {}, true), std::system_error);
    EXPECT_EQ(Process::output("/bin/sh", {"-c", "echo ok"}), "ok\n");
    // The "ok" already printed is dropped: output gives text only for exit status 0.
    EXPECT_EQ(Process::output("/bin/sh", {"-c", "echo ok; exit 1"}), std::nullopt);
    EXPECT_EQ(Process::output("/nonexistent/tool", {}), std::nullopt);
}

TEST(WorkerPool, ResumesOnTheAwaitingThreadWithResultOrError)
{
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    const int value = test::run(WorkerPool::run<int>([&] {
        ranOn = std::this_thread::get_id();
        return 42;
    }));
    EXPECT_EQ(value, 42);
    EXPECT_NE(ranOn, caller);

    const auto resumedOn = test::run([]() -> asio::awaitable<std::thread::id> {
        co_await WorkerPool::run<void>([] {});
        co_return std::this_thread::get_id();
    }());
    EXPECT_EQ(resumedOn, caller);

    // An exception thrown on the worker reaches the awaiting side with its message intact.
    EXPECT_EQ(test::messageOf([] { test::run(WorkerPool::run<int>([]() -> int { throw std::runtime_error("boom"); })); }),
              "boom");
}

} // namespace
} // namespace velmora
