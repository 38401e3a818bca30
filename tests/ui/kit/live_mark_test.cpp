/*
 * Tests the moving eyes layer by layer: the pointer's place becomes an eye offset, random draws
 * become a run of glances and blinks, a schedule times that run, and the live mark joins all of it
 * with window visibility and reduced motion. Time is faked: firing a timer moves its clock to the
 * moment it was due, so waits can be compared as exact numbers. An act must report its end before
 * the schedule sets the next wait.
 */
#include <cmath>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "fake_timing.hpp"
#include "ui/kit/eye_gaze.hpp"
#include "ui/kit/live_mark_state.hpp"
#include "ui/kit/mark_life.hpp"
#include "ui/kit/mark_schedule.hpp"
#include "ui/kit/motion.hpp"

namespace velmora {
namespace {

TEST(EyeGaze, FollowsWithinReachInsideTheEllipse)
{
    // The eyes move inside an ellipse with half-axes 3.2 and 2.4. At 45 degrees the squared sine
    // and cosine are both 0.5, which gives a radius of about 2.715; the last factor turns that
    // into the equal x and y parts, 1.92 each.
    const double diagonal = 1 / std::sqrt(0.5 / (3.2 * 3.2) + 0.5 / (2.4 * 2.4)) * std::sqrt(0.5);
    struct Case {
        const char* what;
        std::optional<QPointF> pointer;
        double size;
        std::optional<QPointF> eyes;
    };
    // Reach grows in step with distance until one mark size away and is full from there on: 14 of
    // 28 gives half of 3.2, so 1.6. No value means there is nothing to follow, which differs from
    // a zero offset, where the pointer is followed but sits too near the centre.
    const std::vector<Case> cases{
        {"no pointer", std::nullopt, 28, std::nullopt},
        {"not finite", QPointF(NAN, 3), 28, std::nullopt},
        {"infinitely far", QPointF(INFINITY, 0), 28, std::nullopt},
        {"221 away", QPointF(221, 0), 28, std::nullopt},
        {"220 away: full reach", QPointF(0, -220), 28, QPointF(0, -2.4)},
        {"right, a mark size away", QPointF(28, 0), 28, QPointF(3.2, 0)},
        {"below", QPointF(0, 100), 28, QPointF(0, 2.4)},
        {"half a mark size: half reach", QPointF(-14, 0), 28, QPointF(-1.6, 0)},
        {"diagonal", QPointF(100, 100), 28, QPointF(diagonal, diagonal)},
        {"0.4 from the centre", QPointF(0.4, 0), 28, QPointF(0, 0)},
        {"a mark under one point counts as one", QPointF(0, 1), 0.2, QPointF(0, 2.4)},
    };
    for (const Case& c : cases) {
        const std::optional<QPointF> eyes = EyeGaze::offset(c.pointer, c.size);
        // An assert, because the lines below read c.eyes and need it to hold a value.
        ASSERT_EQ(eyes.has_value(), c.eyes.has_value()) << c.what;
        if (eyes) {
            EXPECT_NEAR(eyes->x(), c.eyes->x(), 1e-12) << c.what;
            EXPECT_NEAR(eyes->y(), c.eyes->y(), 1e-12) << c.what;
        }
    }
    // Rounds to tenths, with halves going away from zero on both sides.
    EXPECT_EQ(EyeGaze::rounded({1.25, -1.25}), QPointF(1.3, -1.3));
    EXPECT_EQ(EyeGaze::rounded({0.04, -0.05}), QPointF(0, -0.1));
}

// Draws handed out in order; each uniform draw records the range it was asked for.
struct ScriptedRandom {
    // A test must script at least as many draws as the code takes, since reading the front of an
    // empty deque is undefined.
    std::deque<double> values;
    std::deque<bool> coins;
    std::vector<std::pair<double, double>> ranges;

    double uniform(double lo, double hi)
    {
        ranges.emplace_back(lo, hi);
        return take();
    }
    // Leaves no trace in ranges, so the roll does not show up in the list a test compares.
    double unit() { return take(); }
    bool coin()
    {
        const bool c = coins.front();
        coins.pop_front();
        return c;
    }
    // Gives the lower bound without using up a scripted value.
    int between(int lo, int) { return lo; }
    double take()
    {
        const double v = values.front();
        values.pop_front();
        return v;
    }
};

TEST(MarkLife, AGlanceComesFirstAndQueuesItsCyclesBlink)
{
    // interval, roll, lead, amplitude
    MarkLife<ScriptedRandom> life(ScriptedRandom{{4, 0.1, 3, 2.0, 6.5, 0.35}, {false}, {}});
    // The cycle lasts 4 seconds. The roll of 0.1 is under 0.35, so a glance comes after its lead
    // of 3, and the false coin turns 2.0 into -2.0. The blink gets the remaining 4 - 3 = 1.
    EXPECT_EQ(life.next(), (MarkStep{3, {MarkAct::Glance, -2.0}}));
    EXPECT_EQ(life.next(), (MarkStep{1, {MarkAct::Blink, 0}})) << "the blink falls due a second after the glance";
    EXPECT_EQ(life.next(), (MarkStep{6.5, {MarkAct::Blink, 0}})) << "a roll of 0.35 only blinks";
    // The second cycle asks for an interval only, because no glance means no lead or amplitude.
    EXPECT_EQ(life.random().ranges, (std::vector<std::pair<double, double>>{{4, 9}, {1.5, 3}, {1.8, 2.8}, {4, 9}}));
}

TEST(MarkLife, EveryCycleEndsWithABlinkFourToNineSecondsOn)
{
    // A fixed seed makes the run repeatable, so the shares checked at the end cannot pass one time
    // and fail the next.
    MarkLife<> life(SeededRandom(42));
    int cycles = 0;
    int glances = 0;
    int right = 0;
    // One pass is one cycle: a glance, if there is one, takes an extra step before the blink.
    for (int i = 0; i < 2000; ++i) {
        double cycle = 0;
        MarkStep step = life.next();
        if (step.act.kind == MarkAct::Glance) {
            ++glances;
            right += step.act.glance > 0;
            EXPECT_GE(std::abs(step.act.glance), 1.8);
            EXPECT_LE(std::abs(step.act.glance), 2.8);
            EXPECT_GE(step.delay, 1.5);
            EXPECT_LE(step.delay, 3);
            cycle += step.delay;
            step = life.next();
        }
        ASSERT_EQ(step.act.kind, MarkAct::Blink);
        cycle += step.delay;
        EXPECT_GE(cycle, 4);
        EXPECT_LE(cycle, 9);
        ++cycles;
    }
    // Over 2000 cycles the share of glances has a standard deviation of about 0.011, so 0.04
    // leaves room for nearly four of them.
    EXPECT_NEAR(double(glances) / cycles, 0.35, 0.04);
    EXPECT_NEAR(double(right) / glances, 0.5, 0.06);
}

TEST(MarkSchedule, StepsAreTimedOnTheScheduleAndALateActShortensTheNextWait)
{
    test::FakeTiming timing;
    timing.now() = 50;
    // Counted from 50, these steps fall due at 53, 54 and 59.
    std::deque<MarkStep> steps{{3, {MarkAct::Glance, 2}}, {1, {MarkAct::Blink, 0}}, {5, {MarkAct::Blink, 0}}};
    std::vector<std::pair<double, MarkAct::Kind>> performed;
    // Keeps the act's completion callback, so the test decides when each act ends.
    std::function<void()> finish;
    MarkSchedule schedule(timing.clock(), timing.timer());
    schedule.start(
        [&] {
            const MarkStep s = steps.front();
            steps.pop_front();
            return s;
        },
        [&](const MarkAct& act, std::function<void()> done) {
            performed.emplace_back(timing.now(), act.kind);
            finish = std::move(done);
        });

    EXPECT_EQ(*timing.wait(), 3);
    timing.fire();
    EXPECT_FALSE(timing.wait()) << "the act is awaited";
    timing.now() += 1.5; // the glance holds longer than its blink's delay
    finish();
    EXPECT_EQ(*timing.wait(), 0) << "the blink follows at once";
    timing.fire();
    finish();
    EXPECT_EQ(*timing.wait(), 4.5) << "due at 54 + 5, when the blink fell due, not when it ran (54.5)";
    EXPECT_EQ(performed, (std::vector<std::pair<double, MarkAct::Kind>>{{53, MarkAct::Glance}, {54.5, MarkAct::Blink}}));

    timing.fire();
    schedule.stop();
    EXPECT_FALSE(timing.wait());
    finish(); // an act that ends after the stop starts nothing
    EXPECT_FALSE(timing.wait());
}

// A live mark on fake clocks: `life` times the steps, `hold` the pauses inside an act.
class LiveMarkStateTest : public ::testing::Test {
protected:
    // The two timers are separate, so a test can tell a wait for the next step from a pause within
    // an act.
    LiveMarkStateTest() : mark(life.clock(), life.timer(), hold.timer(), [] { return 7; })
    {
        // Motion is one shared object, so the fixture pins its setting here and clears it in the
        // destructor; otherwise the environment or an earlier test could decide the outcome.
        Motion::instance()->setReduce(false);
        // The slot runs while the change is being made, so the transaction it reads is still the
        // one that carries the change.
        QObject::connect(&mark, &LiveMarkState::gazeChanged,
                         [this] { gazes.emplace_back(mark.gaze(), Motion::instance()->tx().duration()); });
        QObject::connect(&mark, &LiveMarkState::opennessChanged,
                         [this] { openness.emplace_back(mark.openness(), Motion::instance()->tx().duration()); });
    }
    ~LiveMarkStateTest() override { Motion::instance()->clearReduce(); }

    static int ms(const MotionCurve& c) { return c.duration(); }

    test::FakeTiming life;
    test::FakeTiming hold;
    // Declared after the timings it is built from, so it is constructed after them and destroyed
    // before them.
    LiveMarkState mark;
    // What was drawn, with the duration of the transaction it changed in (0: at once).
    std::vector<std::pair<QPointF, int>> gazes;
    std::vector<std::pair<qreal, int>> openness;
};

TEST_F(LiveMarkStateTest, LiveOnlyInAVisibleWindowWithoutReduceMotion)
{
    EXPECT_FALSE(mark.live());
    EXPECT_FALSE(life.wait()) << "nothing scheduled before the window is known to be visible";
    mark.setWindowVisible(true);
    EXPECT_TRUE(mark.live());
    EXPECT_TRUE(life.wait());

    mark.pointer(true, {28, 0});
    EXPECT_EQ(mark.gaze(), QPointF(3.2, 0));
    mark.setWindowVisible(false);
    EXPECT_EQ(mark.gaze(), QPointF(0, 0));
    EXPECT_FALSE(life.wait() || hold.wait()) << "a hidden mark holds no wake-up";
    mark.pointer(true, {-28, 0});
    EXPECT_EQ(gazes.back(), std::pair(QPointF(0, 0), 0)) << "reports are ignored; the rest came at once";

    mark.setWindowVisible(true);
    EXPECT_EQ(mark.gaze(), QPointF(0, 0)) << "nothing followed from before";
    mark.setReduce(true);
    EXPECT_FALSE(mark.live());
    EXPECT_FALSE(life.wait());
}

TEST_F(LiveMarkStateTest, PointerMovesWithinATenthStartNoNewAnimation)
{
    mark.setWindowVisible(true);
    Motion* m = Motion::instance();
    mark.pointer(true, {28, 0});
    // The vertical part comes to about 0.046, which rounds to 0, so the target stays (3.2, 0).
    mark.pointer(true, {28, 0.4}); // rounds to the same target
    mark.pointer(false, {});
    mark.pointer(false, {});
    // Four reports give two changes: a quicker spring towards the pointer and a slower one back to
    // rest.
    EXPECT_EQ(gazes, (std::vector<std::pair<QPointF, int>>{{{3.2, 0}, ms(m->spring(0.35, 0.78))},
                                                           {{0, 0}, ms(m->spring(0.7, 0.85))}}));
}

TEST_F(LiveMarkStateTest, BlinksCloseHoldAndReopen)
{
    life.now() = hold.now() = 10;
    mark.setWindowVisible(true);
    // Play the schedule until it blinks.
    while (openness.empty()) {
        // Glances may come up before the first blink, and they leave openness untouched.
        life.fire();
        // Firing the pause in the same pass lets the blink reopen before the loop looks again, so
        // both changes are recorded.
        if (hold.wait())
            hold.fire();
    }
    Motion* m = Motion::instance();
    EXPECT_EQ(openness, (std::vector<std::pair<qreal, int>>{{0.12, ms(m->easeIn(0.07))}, {1, ms(m->easeOut(0.14))}}));
}

TEST_F(LiveMarkStateTest, AGlanceIsSkippedWhileTheEyesFollowThePointer)
{
    mark.setWindowVisible(true);
    mark.pointer(true, {0, 100});
    // Drops the move towards the pointer, so whatever is recorded from here on would come from a
    // glance.
    gazes.clear();
    // Forty steps give glances room to come up among the blinks.
    for (int i = 0; i < 40; ++i) {
        life.fire();
        if (hold.wait())
            hold.fire();
    }
    EXPECT_TRUE(gazes.empty());
}

} // namespace
} // namespace velmora
