/*
 * Drives the signing loop with scripted runners and waiters, then with real processes. An attempt
 * runs the tool through a small shell launcher, a failure leads to a longer wait and a switch of
 * mode, and the last failure decides the final message. Runner, waiter and listener are passed in,
 * so the scripted tests record calls, waits and attempts without starting a process or sleeping.
 */
#include "core/shortcut/signer.hpp"

#include <stdexcept>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fake_shortcuts.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

using test::messageOf;
using test::run;

// The end of the expected message; it opens with the bracket that closes "(last exit: N".
constexpr const char* failed = "); Apple's signing service may be down, try again later";

// What each call of the injected runner does, in turn: 0 succeeds, a positive number fails with
// that exit status, -1 throws as a tool that never started.
struct Scripted {
    // Needs one entry for each expected run: a run beyond the script makes at() throw
    // std::out_of_range.
    std::vector<int> outcomes;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    std::vector<std::int64_t> waits;
    std::vector<std::pair<int, SignMode>> attempts;

    Signer::Run runner()
    {
        return [this](std::string path, std::vector<std::string> args) -> asio::awaitable<void> {
            // Read before the call is recorded, because the number of recorded calls is the index
            // of the current outcome.
            const int outcome = outcomes.at(calls.size());
            calls.emplace_back(std::move(path), std::move(args));
            if (outcome > 0)
                throw CommandFailed(outcome);
            if (outcome < 0)
                throw std::runtime_error("cannot start");
            co_return;
        };
    }
    Signer::Wait waiter()
    {
        return [this](std::int64_t ms) -> asio::awaitable<void> {
            waits.push_back(ms);
            co_return;
        };
    }
    Signer::OnAttempt listener()
    {
        return [this](int n, SignMode mode) { attempts.emplace_back(n, mode); };
    }
    Signer::Signed sign(int attempts)
    {
        return run(Signer::sign("in.shortcut", "out.shortcut", attempts, "/opt/tool", runner(), waiter(), listener()));
    }
};

TEST(Signer, AlternatesModesAndWaitsLongerAfterEachFailure)
{
    // Two failures and a success: attempt 3 is back in the first mode, and there are two waits
    // because none follows the success.
    Scripted s{.outcomes = {1, 1, 0}};
    EXPECT_EQ(s.sign(5), (Signer::Signed{SignMode::peopleWhoKnowMe, 3}));
    EXPECT_EQ(s.attempts, (std::vector<std::pair<int, SignMode>>{
                              {1, SignMode::peopleWhoKnowMe}, {2, SignMode::anyone}, {3, SignMode::peopleWhoKnowMe}}));
    EXPECT_EQ(s.waits, (std::vector<std::int64_t>{2000, 4000}));
    ASSERT_EQ(s.calls.size(), 3u);
    EXPECT_EQ(s.calls[0].first, "/bin/sh");
    // After sh -c, the first argument behind the script becomes $0 and the others become "$@". The
    // paths therefore reach the tool as they are, never parsed as shell text, and exec hands the
    // umask on to it.
    EXPECT_EQ(s.calls[0].second,
              (std::vector<std::string>{"-c", "umask 077 && exec \"$0\" \"$@\"", "/opt/tool", "sign", "--mode",
                                        "people-who-know-me", "--input", "in.shortcut", "--output", "out.shortcut"}));
    // Index 5 is the mode: -c, the script, the tool, sign and --mode come before it.
    EXPECT_EQ(s.calls[1].second[5], "anyone");

    Scripted first{.outcomes = {0}};
    EXPECT_EQ(first.sign(5), (Signer::Signed{SignMode::peopleWhoKnowMe, 1}));
    EXPECT_TRUE(first.waits.empty());
}

TEST(Signer, GivesUpWithTheLastExitStatus)
{
    // The wait doubles from 2000 ms and is capped at 30000, so the fifth is 30000 and not 32000.
    // No wait follows the last attempt: 7 attempts give 6 waits. The exit status comes from the
    // last failure alone, so {2, -1} reports "unknown" and not 2.
    const struct {
        std::vector<int> outcomes;
        int attempts;
        std::vector<std::int64_t> waits;
        std::string lastExit;
    } cases[] = {
        {{1, 1, 1, 1, 1}, 5, {2000, 4000, 8000, 16000}, "1"},
        {{1, 1, 1, 1, 1, 1, 3}, 7, {2000, 4000, 8000, 16000, 30000, 30000}, "3"},
        {{2, -1}, 2, {2000}, "unknown"},  // the last error is not an exit status
        {{-1, 7}, 2, {2000}, "7"},
        {{}, 0, {}, "unknown"},           // nothing is run
    };
    for (const auto& c : cases) {
        Scripted s{.outcomes = c.outcomes};
        EXPECT_EQ(messageOf([&] { s.sign(c.attempts); }),
                  "signing failed after " + std::to_string(c.attempts) + " attempts (last exit: " + c.lastExit + failed)
            << c.attempts;
        EXPECT_EQ(s.calls.size(), c.outcomes.size());
        EXPECT_EQ(s.waits, c.waits);
    }
    // The table compares message texts; this checks the exception's type.
    try {
        Scripted{.outcomes = {1}}.sign(1);
        ADD_FAILURE();
    } catch (const SignError&) {
    }
}

TEST(Signer, AnErrorWhileWaitingEndsSigning)
{
    // The second outcome would succeed, so a signer that swallowed the error and tried again would
    // show up as a second call.
    Scripted s{.outcomes = {1, 0}};
    const Signer::Wait cancelled = [](std::int64_t) -> asio::awaitable<void> {
        throw std::runtime_error("cancelled");
        // Never reached, but it makes the lambda a coroutine, so the error is thrown when the wait
        // is awaited and not when it is called.
        co_return;
    };
    EXPECT_EQ(messageOf([&] { run(Signer::sign("i", "o", 5, "/opt/tool", s.runner(), cancelled)); }), "cancelled");
    EXPECT_EQ(s.calls.size(), 1u);
}

TEST(Signer, RealToolThroughTheUmaskLauncher)
{
    test::FakeShortcuts fake;
    // The first signing fails, so the second attempt, in the other mode, has to produce the file.
    fake.failSigning(1, 9);
    test::TempDir work;
    test::spit(work / "in.shortcut", "<plist/>");
    std::vector<std::int64_t> waits;
    const Signer::Wait noWait = [&](std::int64_t ms) -> asio::awaitable<void> {
        waits.push_back(ms);
        co_return;
    };
    const auto out = work / "out dir 'quoted' $HOME.shortcut"; // a path the shell must not touch
    const auto result = run(Signer::sign((work / "in.shortcut").string(), out.string(), 5, fake.tool().string(),
                                         Signer::runProcess, noWait));
    EXPECT_EQ(result, (Signer::Signed{SignMode::anyone, 2}));
    EXPECT_EQ(waits, std::vector<std::int64_t>{2000});
    EXPECT_EQ(test::slurp(out), "AEA1<plist/>");
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The umask 077 removes the group and other bits: a file created with 0666 ends up as 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(fake.umasks(), "0077\n0077\n");
    EXPECT_EQ(fake.calls(), "sign --mode people-who-know-me --input " + (work / "in.shortcut").string() +
                                " --output " + out.string() + "\nsign --mode anyone --input " +
                                (work / "in.shortcut").string() + " --output " + out.string() + "\n");
}

TEST(Signer, MissingToolFailsWithTheShellsStatus)
{
    test::TempDir work;
    // The launcher shell starts, cannot exec the missing tool and exits with 127. Run directly, as
    // at the end of this test, the same path fails to start at all and gives std::system_error.
    const std::string missing = (work / "no-such-tool").string();
    EXPECT_FALSE(Signer::available(missing));
    EXPECT_EQ(messageOf([&] {
                  run(Signer::sign("in", "out", 1, missing));
              }),
              std::string("signing failed after 1 attempts (last exit: 127") + failed);
    // The shell itself is there; the default runner reports its status as CommandFailed.
    try {
        run(Signer::runProcess("/bin/sh", {"-c", "exit 3"}));
        ADD_FAILURE();
    } catch (const CommandFailed& e) {
        EXPECT_EQ(e.status(), 3);
    }
    EXPECT_THROW(run(Signer::runProcess(missing, {})), std::system_error);
}

TEST(Signer, AvailableOnlyForAnExecutableFile)
{
    test::FakeShortcuts fake;
    EXPECT_TRUE(Signer::available(fake.tool().string()));
    // Directories usually have execute bits too, so testing those bits alone would accept the
    // folder.
    EXPECT_FALSE(Signer::available(fake.folder().string()));
    test::TempDir work;
    test::spit(work / "plain", "#!/bin/sh\n");
    ::chmod((work / "plain").c_str(), 0644);
    EXPECT_FALSE(Signer::available((work / "plain").string()));
    EXPECT_EQ(text(SignMode::peopleWhoKnowMe), "people-who-know-me");
    EXPECT_EQ(text(SignMode::anyone), "anyone");
}

} // namespace
} // namespace velmora
