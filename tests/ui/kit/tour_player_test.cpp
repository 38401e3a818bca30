/*
 * Checks a tour that steps through its pages by itself, in two layers. StepTour is plain state:
 * the caller passes the time in, and it keeps the index and either the moment the next advance is
 * due or, while paused, the time left. TourPlayer puts a clock, a timer, pauses, direction and
 * signals around it. FakeTiming stands in for clock and timer, so no test really waits, and wait()
 * tells what the player has asked the timer for.
 */
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "fake_timing.hpp"
#include "ui/kit/motion.hpp"
#include "ui/kit/step_tour.hpp"
#include "ui/kit/tour_player.hpp"

namespace velmora {
namespace {

// Due times are sums of fractions such as 4.2 that binary doubles can't hold exactly, so they are
// compared with a tolerance.
constexpr double eps = 1e-9;

// The count is set before auto is switched on, since setAuto() schedules an advance only when
// there is another step to go to.
StepTour playing(int count, double at)
{
    StepTour tour;
    tour.count = count;
    tour.setAuto(true, at);
    return tour;
}

TEST(StepTour, FiveStepsPlayOnTheirCadenceAndWrap)
{
    StepTour tour = playing(5, 100);
    struct Expect {
        int index;
        double due;
    };
    // Each step holds 4.2 seconds and the last one 2 more: reaching index 4 at 116.8 gives 116.8 +
    // 6.2 = 123.0, then index 0 is due to leave at 127.2.
    const std::vector<Expect> steps{{1, 108.4}, {2, 112.6}, {3, 116.8}, {4, 123.0}, {0, 127.2}, {1, 131.4}};
    ASSERT_NEAR(*tour.due, 104.2, eps);
    for (const Expect& e : steps) {
        const double at = *tour.due;
        EXPECT_TRUE(tour.tick(at)) << "tick at " << at;
        EXPECT_EQ(tour.index, e.index);
        EXPECT_NEAR(*tour.due, e.due, eps) << "after step " << e.index;
    }
}

TEST(StepTour, TicksAdvanceAtDueNotBeforeAndNeverCatchUp)
{
    StepTour tour = playing(5, 100);
    // The whole state is compared, so a tick that comes too early may not move the due time
    // either.
    const StepTour before = tour;
    EXPECT_FALSE(tour.tick(104.19));
    EXPECT_EQ(tour, before);

    // A little late keeps the cadence; a long stall advances once and waits a full interval.
    StepTour late = playing(5, 100);
    // The next due time counts from the old one, not from the tick: 104.2 + 4.2 = 108.4, although
    // the tick came at 105.0.
    EXPECT_TRUE(late.tick(105.0));
    EXPECT_NEAR(*late.due, 108.4, eps);
    StepTour stalled = playing(5, 100);
    // Counting from the old due time would give 108.4, already past at 130.0, so the interval
    // starts at the tick: 130.0 + 4.2 = 134.2.
    EXPECT_TRUE(stalled.tick(130.0));
    EXPECT_EQ(stalled.index, 1);
    EXPECT_NEAR(*stalled.due, 134.2, eps);

    // Auto was not switched on, so there is no due time and even a huge clock value advances
    // nothing.
    StepTour manual;
    manual.count = 5;
    EXPECT_FALSE(manual.tick(1e9));
}

TEST(StepTour, IndicesWrapBothWays)
{
    StepTour tour;
    tour.count = 5;
    struct Case {
        long long to;
        int index;
    };
    // The remainder in C++ keeps the sign of the dividend, so negative targets need care: -6 % 5
    // is -1, which must end up as 4.
    for (const Case c : std::vector<Case>{{7, 2}, {-1, 4}, {-6, 4}, {5, 0}, {3, 3}, {-5, 0}}) {
        tour.go(c.to, 0);
        EXPECT_EQ(tour.index, c.index) << "go to " << c.to;
    }
    tour.index = 4;
    tour.next(0);
    EXPECT_EQ(tour.index, 0);
    tour.previous(0);
    EXPECT_EQ(tour.index, 4);
}

TEST(StepTour, SwitchingAutoSchedulesOrClears)
{
    StepTour tour;
    tour.count = 5;
    tour.index = 4;
    tour.setAuto(true, 10);
    EXPECT_NEAR(*tour.due, 16.2, eps); // the last step holds the loop pause too
    // Sets by hand the state of a paused tour, time left but no due time, to show that switching
    // off clears that too.
    tour.left = 3;
    tour.due.reset();
    tour.setAuto(false, 11);
    EXPECT_FALSE(tour.due || tour.left);
    tour.setAuto(true, 20);
    EXPECT_NEAR(*tour.due, 26.2, eps);

    // With a single step the wish to play is kept, but nothing is scheduled.
    StepTour single;
    single.setAuto(true, 10);
    EXPECT_TRUE(single.autoAdvance);
    EXPECT_FALSE(single.due);
}

class TourPlayerTest : public ::testing::Test {
protected:
    // The player starts to wait only once it is running. It uses the fixture's timing, which
    // outlives the players because those are locals of the tests.
    std::unique_ptr<TourPlayer> make(int count, bool autoAdvance = true)
    {
        auto player = std::make_unique<TourPlayer>(count, autoAdvance, timing.clock(), timing.timer());
        player->setRunning(true);
        return player;
    }

    test::FakeTiming timing;
};

TEST_F(TourPlayerTest, StartsPlayingOnlyWithTwoStepsAndAuto)
{
    // The clock is set before the player is made, since the first due time counts from then: 100 +
    // 4.2.
    timing.now() = 100;
    const auto five = make(5);
    EXPECT_NEAR(*five->tour().due, 104.2, eps);
    EXPECT_EQ(five->generation(), 0);
    EXPECT_TRUE(five->forward());
    EXPECT_FALSE(make(5, false)->tour().due);

    // A count of 0 is raised to 1. Manual steps then stay at index 0, yet each still counts as a
    // new generation, and previous() still turns the direction back.
    for (const int n : {0, 1}) {
        const auto p = make(n);
        EXPECT_EQ(p->tour().count, 1);
        EXPECT_FALSE(p->tour().due);
        EXPECT_FALSE(timing.wait()) << "nothing to wait for";
        p->next();
        p->go(3);
        p->previous();
        EXPECT_EQ(p->index(), 0);
        EXPECT_FALSE(p->forward());
        EXPECT_EQ(p->generation(), 3);
    }
}

TEST_F(TourPlayerTest, ManualStepsHoldTenSecondsAndSetTheDirection)
{
    timing.now() = 100;
    const auto p = make(5);
    timing.now() = 105;
    p->next();
    EXPECT_EQ(p->index(), 1);
    // A manual step replaces the running due time of 104.2 by ten seconds from now: 105 + 10.
    EXPECT_NEAR(*p->tour().due, 115.0, eps);
    EXPECT_NEAR(*timing.wait(), 10.0, eps) << "the loop waits for the new due";

    p->go(0);
    p->previous();
    EXPECT_EQ(p->index(), 4);
    EXPECT_FALSE(p->forward());
    // A jump to the step shown counts as forward; so does a jump past the end, by its raw index.
    p->go(4);
    EXPECT_TRUE(p->forward());
    p->go(1);
    EXPECT_FALSE(p->forward());
    p->go(7);
    EXPECT_TRUE(p->forward());
    EXPECT_EQ(p->index(), 2);
    // Each of the six manual moves counts, including the jump to the step already shown.
    EXPECT_EQ(p->generation(), 6);
}

TEST_F(TourPlayerTest, APauseKeepsTheTimeLeft)
{
    timing.now() = 100;
    const auto p = make(5);
    timing.now() = 102;
    p->setHovering(true);
    EXPECT_TRUE(p->paused());
    // The due time 104.2 is turned into the time left at 102, so the length of the pause doesn't
    // matter.
    EXPECT_NEAR(*p->tour().left, 2.2, eps);
    EXPECT_FALSE(p->tour().due);
    EXPECT_FALSE(timing.wait()) << "a paused tour waits for nothing";
    // Hidden as well: still one pause.
    p->setHidden(true);
    p->setHovering(false);
    // The generation changes when the tour goes from playing to paused or back, not when a second
    // reason to pause comes or goes.
    EXPECT_EQ(p->generation(), 1);
    timing.now() = 150;
    p->setHidden(false);
    // The 2.2 seconds kept are added to the moment of the resume: 150 + 2.2.
    EXPECT_NEAR(*p->tour().due, 152.2, eps);
    EXPECT_EQ(p->generation(), 2);

    // A manual step while paused holds ten seconds from the resume.
    p->setHidden(true);
    p->next();
    EXPECT_EQ(*p->tour().left, 10.0);
}

TEST_F(TourPlayerTest, APauseWithTheAdvancePastResumesIntoItAtOnce)
{
    timing.now() = 100;
    const auto p = make(5);
    p->setRunning(false); // the view was away: nothing ticked
    timing.now() = 110;
    p->setHidden(true);
    // The advance was due at 104.2 and it is now 110; the time left stops at 0 instead of going
    // negative.
    EXPECT_EQ(*p->tour().left, 0.0);
    timing.now() = 200;
    p->setHidden(false);
    p->setRunning(true);
    EXPECT_EQ(*timing.wait(), 0.0);
    timing.fire();
    EXPECT_EQ(p->index(), 1);
}

TEST_F(TourPlayerTest, SwitchingAuto)
{
    timing.now() = 100;
    const auto p = make(5);
    QSignalSpy generations(p.get(), &TourPlayer::generationChanged);
    // Auto is on already, so this changes nothing and must not announce a new generation.
    p->setAuto(true);
    EXPECT_EQ(generations.count(), 0);

    p->setHovering(true);
    p->setAuto(false);
    EXPECT_FALSE(p->tour().due || p->tour().left);
    // Turned on while the pointer rests on the stage: paused with a full interval left.
    timing.now() = 120;
    p->setAuto(true);
    EXPECT_TRUE(p->paused());
    EXPECT_NEAR(*p->tour().left, 4.2, eps);
    p->setAuto(false);
    p->go(4);
    p->setAuto(true);
    // The time left belongs to the step shown: at index 4 it includes the longer hold of the last
    // step, 6.2 instead of 4.2.
    EXPECT_NEAR(*p->tour().left, 6.2, eps);
}

TEST_F(TourPlayerTest, TheLoopAdvancesInItsTransactionWithoutANewGeneration)
{
    timing.now() = 100;
    const auto p = make(3);
    p->setAdvanceCurve(Motion::instance()->spring(0.45, 0.9));
    // Going back from index 0 wraps to 2, the last step, so the loop's next advance must wrap to 0
    // and yet count as forward.
    p->previous();
    EXPECT_FALSE(p->forward());
    const int generation = p->generation();
    std::vector<int> curves;
    // The curve is read inside the slot because the transaction is in force only while the index
    // changes; afterwards there would be nothing to see.
    QObject::connect(p.get(), &TourPlayer::indexChanged, [&] { curves.push_back(Motion::instance()->tx().duration()); });

    EXPECT_NEAR(*timing.wait(), 10.0, eps);
    timing.fire();
    EXPECT_EQ(p->index(), 0);
    EXPECT_TRUE(p->forward());
    EXPECT_EQ(p->generation(), generation);
    EXPECT_EQ(curves, std::vector<int>{p->advanceCurve().duration()});
    EXPECT_NEAR(*timing.wait(), 4.2, eps) << "the loop goes on";

    // A stale or early wake does not advance: it waits for the rest.
    timing.now() += 1.0;
    timing.wakeEarly();
    EXPECT_EQ(p->index(), 0);
    // One of the 4.2 seconds has passed, so the rest is 3.2; starting the interval anew would give
    // 4.2.
    EXPECT_NEAR(*timing.wait(), 3.2, eps);

    // A view that goes away stops the wait; one that comes back waits for the same due.
    p->setRunning(false);
    EXPECT_FALSE(timing.wait());
    p->setRunning(true);
    EXPECT_NEAR(*timing.wait(), 3.2, eps);
    p->setAuto(false);
    EXPECT_FALSE(timing.wait());
}

TEST_F(TourPlayerTest, ObserversHearOnlyRealChanges)
{
    timing.now() = 100;
    const auto p = make(5);
    QSignalSpy index(p.get(), &TourPlayer::indexChanged);
    QSignalSpy forward(p.get(), &TourPlayer::forwardChanged);
    QSignalSpy tour(p.get(), &TourPlayer::tourChanged);
    p->setHovering(true);
    p->setHovering(true);
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(tour.count(), 1);
    p->next();
    EXPECT_EQ(index.count(), 1);
    // The direction was forward from the start and next() leaves it so, hence no signal.
    EXPECT_EQ(forward.count(), 0);
}

} // namespace
} // namespace velmora
