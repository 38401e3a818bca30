#include <atomic>
#include <memory>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "fake_timing.hpp"
#include "ui/kit/orb_frame.hpp"
#include "ui/kit/orb_loops.hpp"
#include "ui/kit/orb_playback.hpp"
#include "ui/kit/pausable_clock.hpp"

namespace velmora {
namespace {

// A renderer that counts its pictures, writes t into each and fails at t = 1.
struct Counting {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    OrbLoops::Renderer renderer() const
    {
        return [calls = calls](double, double t, double scale) {
            ++*calls;
            if (t == 1.0)
                return QImage();
            QImage picture(1, 1, QImage::Format_ARGB32);
            picture.setPixel(0, 0, qRgba(int(t * 10), 0, 0, int(scale)));
            return picture;
        };
    }
};

TEST(OrbLoops, RendersEachKeyOnceOnTheWorkerAndKeepsIt)
{
    Counting counting;
    OrbLoops loops(counting.renderer());
    QSignalSpy ready(&loops, &OrbLoops::ready);

    EXPECT_EQ(loops.loop(28, 2), nullptr);
    EXPECT_EQ(loops.loop(28, 2), nullptr);  // already on its way: not rendered twice
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.takeFirst().at(0).toString(), QStringLiteral("28.0@2.0"));
    const auto frames = loops.loop(28, 2);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(counting.calls->load(), Orb::frameCount);
    // The picture of t = 1 failed: left out, the others in time order, at the doubled scale.
    ASSERT_EQ(frames->size(), std::size_t(Orb::frameCount - 1));
    EXPECT_EQ(qRed(frames->at(11).pixel(0, 0)), 9);
    EXPECT_EQ(qRed(frames->at(12).pixel(0, 0)), 10);
    EXPECT_EQ(qAlpha(frames->at(0).pixel(0, 0)), 4);
    // Kept: no new render, the same list.
    EXPECT_EQ(loops.loop(28, 2), frames);
    EXPECT_EQ(counting.calls->load(), Orb::frameCount);

    // Another display scale is another loop.
    EXPECT_EQ(loops.loop(28, 1), nullptr);
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(ready.takeFirst().at(0).toString(), QStringLiteral("28.0@1.0"));
    EXPECT_EQ(counting.calls->load(), 2 * Orb::frameCount);
}

TEST(OrbLoops, LeavingStopsARenderInFlight)
{
    Counting counting;
    {
        OrbLoops loops([&](double size, double t, double scale) {
            QThread::msleep(2);
            return counting.renderer()(size, t, scale);
        });
        loops.loop(40, 1);
        QThread::msleep(20);
    }
    EXPECT_LT(counting.calls->load(), Orb::frameCount);
}

TEST(PausableClock, HoldsWhilePausedAndGoesOnFromThere)
{
    PausableClock clock;
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.elapsed(100), 0);
    clock.reset(100);
    clock.resume(100);
    EXPECT_DOUBLE_EQ(clock.elapsed(102.5), 2.5);
    clock.pause(102.5);
    clock.pause(110);  // a second pause changes nothing
    EXPECT_DOUBLE_EQ(clock.elapsed(200), 2.5);
    clock.resume(200);
    clock.resume(300);  // nor does a second resume
    EXPECT_DOUBLE_EQ(clock.elapsed(201), 3.5);
    // A reset starts from zero and keeps running.
    clock.reset(201);
    EXPECT_DOUBLE_EQ(clock.elapsed(202), 1);
    EXPECT_FALSE(clock.paused());
}

struct PlaybackTest : ::testing::Test {
    test::FakeTiming timing;
    std::vector<int> shown;
    OrbPlayback playback{timing.clock(), timing.timer(), [this](int i) { shown.push_back(i); }};
};

TEST_F(PlaybackTest, ShowsPictureIAtITwelfthsOfASecond)
{
    playback.start(288);
    EXPECT_EQ(playback.frame(), 0);
    EXPECT_FALSE(timing.wait());  // paused until told to play
    playback.setPlaying(true);
    ASSERT_TRUE(timing.wait());
    EXPECT_NEAR(*timing.wait(), 1.0 / 12, 1e-9);
    timing.fire();
    timing.fire();
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
    // After 24 seconds the loop begins again.
    timing.now() = 24.0 - 1e-9;
    timing.wakeEarly();
    EXPECT_EQ(playback.frame(), 287);
    timing.fire();
    EXPECT_EQ(playback.frame(), 0);
}

TEST_F(PlaybackTest, PausedItHoldsItsPictureWithoutATimerAndResumesFromIt)
{
    playback.start(288);
    playback.setPlaying(true);
    timing.now() = 1.0 + 1.0 / 24;  // halfway through picture 12
    timing.wakeEarly();
    EXPECT_EQ(playback.frame(), 12);
    playback.setPlaying(false);
    EXPECT_FALSE(timing.wait());
    timing.now() += 500;
    playback.setPlaying(true);
    EXPECT_EQ(playback.frame(), 12);
    ASSERT_TRUE(timing.wait());
    EXPECT_NEAR(*timing.wait(), 1.0 / 24, 1e-9);  // the rest of picture 12
    timing.fire();
    EXPECT_EQ(playback.frame(), 13);

    // A new loop while paused stays paused, at the picture it starts from.
    playback.setPlaying(false);
    playback.start(287, 60);
    EXPECT_EQ(playback.frame(), 60);
    EXPECT_FALSE(timing.wait());
    playback.setPlaying(true);
    EXPECT_NEAR(*timing.wait(), 24.0 / 287, 1e-9);  // fewer pictures, each shown longer
    playback.clear();
    EXPECT_FALSE(timing.wait());
    EXPECT_EQ(playback.frame(), -1);
}

} // namespace
} // namespace velmora
