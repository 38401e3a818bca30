/*
 * Covers a hover highlight in two layers. GlideFrames is plain geometry that picks an item from an
 * ordered list of frames, while GlideTracker follows live QQuickItems and turns hover and leave
 * calls into a hovered key, a frame and a shown flag. The tracker tests note at each change signal
 * whether an animating transaction is open, which tells a glide or fade from a jump. Motion is a
 * single shared instance, so its reduce setting must be cleared after each tracker test.
 */
#include <memory>
#include <optional>
#include <vector>

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/glide_frames.hpp"
#include "ui/kit/glide_tracker.hpp"
#include "ui/kit/motion.hpp"

namespace velmora {
namespace {

TEST(GlideFrames, HitsTheFirstEnabledItemInLayoutOrderWithinOnePointAboveOrBelow)
{
    // Two rows 30 high, 2 apart, and a third overlapping the second.
    const ItemFrames frames{{"a", {0, 0, 100, 30}}, {"b", {0, 32, 100, 30}}, {"c", {50, 40, 100, 10}}};
    struct Case {
        QPointF p;
        QStringList disabled;
        std::optional<QString> hit;
    };
    // Each frame grows by 1 above and below, with the lower end left out: a takes y from -1 up to
    // 31 and b from 31 up to 63. A disabled item is skipped instead of blocking what it overlaps,
    // so (60, 45) falls through to c when b is disabled.
    const std::vector<Case> cases{
        {{10, 10}, {}, "a"},
        {{10, -1}, {}, "a"},      // 1 pt above
        {{10, -2.01}, {}, std::nullopt},
        {{10, 30.5}, {}, "a"},    // in the gap, within a's band
        {{10, 31}, {}, "b"},      // the band of a ends where b's begins
        {{10, 63}, {}, std::nullopt},
        {{100, 10}, {}, std::nullopt}, // the right edge is outside; widths do not grow
        {{60, 45}, {}, "b"},      // overlap: layout order
        {{60, 45}, {"b"}, "c"},
        {{10, 45}, {"b"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlideFrames::hit(frames, c.disabled, c.p), c.hit) << c.p.x() << "," << c.p.y();
}

TEST(GlideFrames, TheLaterFrameOfAnIdWins)
{
    ItemFrames frames;
    GlideFrames::merge(frames, {"a", {0, 0, 10, 10}});
    GlideFrames::merge(frames, {"b", {0, 20, 10, 10}});
    GlideFrames::merge(frames, {"a", {0, 40, 10, 10}});
    // A repeated id moves to the end instead of keeping its old place. This matters because hit()
    // takes the first match in list order.
    EXPECT_EQ(frames, (ItemFrames{{"b", {0, 20, 10, 10}}, {"a", {0, 40, 10, 10}}}));
}

// A column of three 100 × 30 items, 2 apart, keyed a, b, c, inside a container at (5, 5) of its
// parent; the curve that was open when each signal came.
class GlideTrackerTest : public ::testing::Test {
protected:
    GlideTrackerTest()
    {
        container.setParentItem(&root);
        container.setPosition({5, 5});
        column.setParentItem(&container);
        for (int i = 0; i < 3; ++i) {
            // The constructor argument makes column both the visual parent and the owner, so the
            // pointers kept in items do not own anything.
            auto* item = new QQuickItem(&column);
            item->setPosition({0, i * 32.0});
            item->setSize({100, 30});
            Glide::qmlAttachedProperties(item)->setKey(QString(QChar('a' + i)));
            items.push_back(item);
        }
        tracker.setContainer(&container);
        // Connected after the container is set, so changes during set-up are not recorded. The
        // transaction is read inside the handler because it is open only while the change is being
        // made.
        QObject::connect(&tracker, &GlideTracker::frameChanged, [this] { frameCurves.push_back(Motion::instance()->tx().animates()); });
        QObject::connect(&tracker, &GlideTracker::shownChanged, [this] { shownCurves.push_back(Motion::instance()->tx().animates()); });
    }
    // Without this, a reduce setting made by one test would carry over into the next.
    ~GlideTrackerTest() override { Motion::instance()->clearReduce(); }

    QQuickItem root;
    QQuickItem container;
    QQuickItem column;
    std::vector<QQuickItem*> items;
    GlideTracker tracker;
    // Whether a transaction that animates was open, for each change.
    std::vector<bool> frameCurves;
    std::vector<bool> shownCurves;
};

TEST_F(GlideTrackerTest, EntersInPlaceGlidesBetweenItemsAndFadesOutWhereItLeaves)
{
    Motion::instance()->setReduce(false);
    QSignalSpy hovered(&tracker, &GlideTracker::hoveredChanged);
    tracker.hover({10, 40});
    EXPECT_EQ(tracker.hoveredKey(), "b");
    EXPECT_TRUE(tracker.shown());
    // The frame is relative to the container: its own offset of (5, 5) in root does not show up
    // here.
    EXPECT_EQ(tracker.frame(), QRectF(0, 32, 100, 30));
    EXPECT_EQ(frameCurves, std::vector<bool>{false}) << "no slide from a former place";
    EXPECT_EQ(shownCurves, std::vector<bool>{true}) << "fades in";

    tracker.hover({80, 50});
    EXPECT_EQ(hovered.count(), 1) << "moving within the item changes nothing";

    tracker.hover({10, 70});
    EXPECT_EQ(tracker.hoveredKey(), "c");
    EXPECT_EQ(frameCurves, (std::vector<bool>{false, true})) << "glides";

    tracker.leave();
    EXPECT_FALSE(tracker.hovered());
    EXPECT_FALSE(tracker.shown());
    EXPECT_EQ(tracker.frame(), QRectF(0, 64, 100, 30)) << "fades out where it was";
    EXPECT_EQ(shownCurves, (std::vector<bool>{true, true}));
}

TEST_F(GlideTrackerTest, ReduceMotionJumpsAndShowsAtOnce)
{
    Motion::instance()->setReduce(true);
    tracker.hover({10, 10});
    tracker.hover({10, 40});
    tracker.leave();
    // The two hovers each change the frame, while leaving does not. The shown flag changes on the
    // first hover and on leaving, so both lists have two entries.
    EXPECT_EQ(frameCurves, (std::vector<bool>{false, false}));
    EXPECT_EQ(shownCurves, (std::vector<bool>{false, false}));
}

TEST_F(GlideTrackerTest, DisabledHiddenAndMissingItemsTakeNoHighlight)
{
    tracker.setDisabled({"a"});
    tracker.hover({10, 10});
    EXPECT_FALSE(tracker.hovered());
    items[1]->setVisible(false);
    tracker.hover({10, 40});
    EXPECT_FALSE(tracker.hovered());

    tracker.hover({10, 70});
    EXPECT_TRUE(tracker.shown());
    // Deleting a child also removes it from column, so it is not deleted a second time. The
    // hovered key survives because no new hover has come, but the frame is gone.
    delete items[2];
    EXPECT_EQ(tracker.hoveredKey(), "c");
    EXPECT_FALSE(tracker.shown()) << "a hovered id without a frame draws nothing";
}

TEST_F(GlideTrackerTest, TheHighlightFollowsTheHoveredItemWhenItMoves)
{
    tracker.hover({10, 40});
    // Drops the entry from the first hover, so the list holds only what the item's own moves
    // cause.
    frameCurves.clear();
    // The pointer stays still here, so the new frame can come only from the tracker noticing the
    // item's geometry change.
    items[1]->setY(100);
    EXPECT_EQ(tracker.frame(), QRectF(0, 100, 100, 30));
    EXPECT_EQ(frameCurves, std::vector<bool>{false});
    // Within a transaction that moves it, the highlight moves along.
    Motion::instance()->animate(Motion::instance()->easeOut(0.2), [&] { items[1]->setWidth(60); });
    EXPECT_EQ(tracker.frame(), QRectF(0, 100, 60, 30));
    EXPECT_EQ(frameCurves, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace velmora
