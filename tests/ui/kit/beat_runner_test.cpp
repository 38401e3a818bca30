/*
 * Tests a runner that performs numbered actions, each after its own pause, on a clock and timer
 * moved by hand, so no real time passes. A test starts a list of pauses, sets the clock or fires
 * the timer, and compares the recorded runs. The runner can also apply everything at once, be held
 * and released, or be cancelled for good.
 */
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fake_timing.hpp"
#include "ui/kit/beat_runner.hpp"

namespace velmora {
namespace {

constexpr double eps = 1e-9;

struct Run {
    int index;
    bool animate;
    double at;
};

// A runner on a fake clock that records when each action ran.
struct Script {
    test::FakeTiming timing;
    // Built from the timing's clock and timer, so it has to be declared after it.
    std::unique_ptr<BeatRunner> runner = std::make_unique<BeatRunner>(timing.clock(), timing.timer());
    std::vector<Run> runs;

    void start(std::vector<double> pauses, bool play)
    {
        runner->start(std::move(pauses), play, [this](int index, bool animate) {
            runs.push_back({index, animate, timing.now()});
        });
    }
};

TEST(BeatRunner, PausesCountFromThePreviousAction)
{
    Script s;
    s.start({0.4, 0.9, 0.9}, true);
    EXPECT_TRUE(s.runs.empty());
    while (s.timing.wait())
        s.timing.fire();
    ASSERT_EQ(s.runs.size(), 3U);
    // Running sums of the pauses: 0.4, then 0.4 + 0.9 = 1.3, then 1.3 + 0.9 = 2.2.
    const double times[] = {0.4, 1.3, 2.2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.runs[i].index, i);
        EXPECT_TRUE(s.runs[i].animate);
        EXPECT_NEAR(s.runs[i].at, times[i], eps);
    }
    EXPECT_TRUE(s.runner->finished());
    EXPECT_FALSE(s.runner->waiting());

    // A late wake-up moves the rest of the script with it: nothing tries to catch up.
    Script late;
    late.start({0.4, 0.9}, true);
    // The first action was due at 0.4 but runs at 1.0. The second still waits its whole 0.9, which
    // makes it due at 1.9 and not at 1.3.
    late.timing.now() = 1.0;
    late.timing.wakeEarly();
    ASSERT_EQ(late.runs.size(), 1U);
    EXPECT_NEAR(*late.timing.wait(), 0.9, eps);
}

TEST(BeatRunner, NotPlayingAppliesEveryActionAtOnceUnanimated)
{
    Script s;
    s.start({0.5, 0.25, 1.3}, false);
    ASSERT_EQ(s.runs.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.runs[i].index, i);
        EXPECT_FALSE(s.runs[i].animate);
        EXPECT_EQ(s.runs[i].at, 0);
    }
    // The actions ran inside start itself, without the timer.
    EXPECT_EQ(s.timing.state->starts, 0);
    EXPECT_TRUE(s.runner->finished());
}

TEST(BeatRunner, EmptyScriptsAndNegativePauses)
{
    for (const bool play : {true, false}) {
        Script s;
        s.start({}, play);
        EXPECT_TRUE(s.runner->finished());
        EXPECT_FALSE(s.runner->waiting());
        EXPECT_TRUE(s.runs.empty());
    }
    Script s;
    s.start({-1.0}, true);
    // A negative pause counts as 0, but the action still waits for the timer.
    EXPECT_EQ(*s.timing.wait(), 0);
}

TEST(BeatRunner, CancelStopsEveryLaterAction)
{
    Script s;
    s.start({0.4, 0.9, 0.9}, true);
    s.timing.fire();
    s.timing.now() += 0.5;  // inside the second pause
    s.runner->cancel();
    EXPECT_FALSE(s.runner->waiting());
    ASSERT_EQ(s.runs.size(), 1U);
    // Releasing a hold normally resumes the pause; after a cancel it must not revive the script.
    s.runner->setHeld(true);
    s.runner->setHeld(false);
    EXPECT_FALSE(s.runner->waiting());
    // Cancelled is not finished: two actions never ran.
    EXPECT_FALSE(s.runner->finished());

    // Cancelled before it starts: nothing runs.
    Script early;
    early.runner->cancel();
    early.start({0.1}, true);
    EXPECT_FALSE(early.runner->waiting());
    EXPECT_TRUE(early.runs.empty());

    // An action that cancels the script is the last one.
    Script self;
    self.runner->start({0.1, 0.1}, true, [&](int index, bool) {
        self.runs.push_back({index, true, self.timing.now()});
        self.runner->cancel();
    });
    self.timing.fire();
    EXPECT_EQ(self.runs.size(), 1U);
    EXPECT_FALSE(self.runner->waiting());
}

TEST(BeatRunner, HeldKeepsWhatWasLeftOfThePause)
{
    Script s;
    s.start({0.4, 0.9}, true);
    s.timing.now() = 0.1;
    s.runner->setHeld(true);
    EXPECT_FALSE(s.runner->waiting());
    // 0.1 of the 0.4 has passed, which leaves 0.3. The time spent held does not count, so after
    // the release at 10.0 the action runs at 10.3.
    EXPECT_NEAR(*s.runner->left(), 0.3, eps);
    s.timing.now() = 10.0;
    s.runner->setHeld(false);
    EXPECT_NEAR(*s.timing.wait(), 0.3, eps);
    s.timing.fire();
    ASSERT_EQ(s.runs.size(), 1U);
    EXPECT_NEAR(s.runs[0].at, 10.3, eps);

    // Held from the start: the first pause waits for the release, then runs whole.
    Script hidden;
    hidden.runner->setHeld(true);
    hidden.start({0.5}, true);
    EXPECT_FALSE(hidden.runner->waiting());
    hidden.timing.now() = 3.0;
    hidden.runner->setHeld(false);
    EXPECT_NEAR(*hidden.timing.wait(), 0.5, eps);

    // Not playing, a held script still shows its last frame at once.
    Script still;
    still.runner->setHeld(true);
    still.start({0.5, 0.5}, false);
    EXPECT_EQ(still.runs.size(), 2U);
}

TEST(BeatRunner, AnActionMayDestroyTheRunner)
{
    // Actions run from the timer when playing and inside start when not. In both cases the runner
    // is gone after the first action, so the second must not run and no timer may stay set.
    for (const bool play : {true, false}) {
        Script s;
        int ran = 0;
        s.runner->start({0.1, 0.1}, play, [&](int, bool) {
            ++ran;
            s.runner.reset();
        });
        if (play)
            s.timing.fire();
        EXPECT_EQ(ran, 1) << "play " << play;
        EXPECT_FALSE(s.timing.wait());
    }
}

} // namespace
} // namespace velmora
