/*
 * Drives a pointer probe in real windows and reads what it reports through two signals. Each test
 * puts the system cursor somewhere known, shows the window, sends mouse, wheel or window events,
 * lets the event loop turn and then drains the recorded reports. Draining matters: a check sees
 * only what came since the last one. The tests move the one system cursor, so they need a platform
 * that lets them place it.
 */
#include <memory>
#include <utility>
#include <vector>

#include <QCursor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "ui/kit/pointer_probe.hpp"

namespace velmora {
namespace {

using Reports = std::vector<std::pair<bool, QPointF>>;

// Handling one event can queue another, so a single turn may not be enough for a report to arrive.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A window at (50, 60) with a 40 × 40 probe whose centre is at (120, 70) in the window.
struct ProbeWindow {
    explicit ProbeWindow(bool track = true)
    {
        window.setGeometry(50, 60, 300, 200);
        probe = new PointerProbe(window.contentItem());
        probe->setTrackPointer(track);
        probe->setPosition({100, 50});
        probe->setSize({40, 40});
        // The spies are attached last and so do not hear anything emitted while the probe is being
        // set up.
        pointer = std::make_unique<QSignalSpy>(probe, &PointerProbe::pointer);
        visibility = std::make_unique<QSignalSpy>(probe, &PointerProbe::visibilityReported);
    }

    bool show()
    {
        window.show();
        // Exposure comes from the window system; the turns after it let the probe's first reports
        // through before a test reads them.
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        settle();
        return exposed;
    }
    // The pointer reports since the last call.
    Reports reports()
    {
        Reports out;
        for (const QList<QVariant>& r : *pointer)
            out.emplace_back(r[0].toBool(), r[1].toPointF());
        pointer->clear();
        return out;
    }
    // Empties the spy as reports() does, so a later call starts afresh.
    std::vector<bool> visibilities()
    {
        std::vector<bool> out;
        for (const QList<QVariant>& r : *visibility)
            out.push_back(r[0].toBool());
        visibility->clear();
        return out;
    }

    // Members are destroyed in reverse order, so the spies are gone before the window is torn
    // down.
    QQuickWindow window;
    PointerProbe* probe;
    std::unique_ptr<QSignalSpy> pointer;
    std::unique_ptr<QSignalSpy> visibility;
};

TEST(PointerProbe, ReportsTheOffsetFromItsCentreAnywhereOverTheWindow)
{
    QCursor::setPos(0, 0); // outside the window
    ProbeWindow w;
    ASSERT_TRUE(w.show());
    EXPECT_TRUE(w.probe->windowVisible());
    EXPECT_EQ(w.reports(), (Reports{{false, {}}})) << "attaching reports where the pointer is";

    // Right of and above the centre: +x, -y; far from the probe still counts.
    QTest::mouseMove(&w.window, {130, 60});
    QTest::mouseMove(&w.window, {290, 190});
    // Offsets are the pointer minus the centre (120, 70): (130, 60) gives (10, -10) and (290, 190)
    // gives (170, 120).
    EXPECT_EQ(w.reports(), (Reports{{true, {10, -10}}, {true, {170, 120}}}));

    // A pointer that has left is reported as false with a zero offset.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w.window, &leave);
    EXPECT_EQ(w.reports(), (Reports{{false, {}}}));

    // After a scroll: where the pointer is now, measured from where the probe is now.
    QCursor::setPos(50 + 120, 60 + 75);
    settle();
    // The centre moves to 60 + 20 = 80, so the pointer at 75 is now 5 above it.
    w.probe->setY(60);
    // Drops whatever moving the cursor caused, leaving only the wheel's report to be checked.
    w.reports();
    // The first point is in the window, the second on the screen: (120, 75) + (50, 60) = (170,
    // 135).
    QWheelEvent wheel({120, 75}, {170, 135}, {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w.window, &wheel);
    EXPECT_TRUE(w.reports().empty()) << "reported on a later turn";
    settle();
    EXPECT_EQ(w.reports(), (Reports{{true, {0, -5}}}));
}

TEST(PointerProbe, WithoutPointerTrackingItReportsOnlyVisibility)
{
    // The cursor rests on the probe's centre, so a report sent despite tracking being off would be
    // caught.
    QCursor::setPos(50 + 120, 60 + 70);
    ProbeWindow w(false);
    ASSERT_TRUE(w.show());
    QTest::mouseMove(&w.window, {130, 60});
    QWheelEvent wheel({120, 75}, {170, 135}, {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w.window, &wheel);
    settle();
    EXPECT_TRUE(w.reports().empty());
    EXPECT_EQ(w.visibilities(), (std::vector<bool>{false, true})) << "made before the window showed";
}

TEST(PointerProbe, HidingOrMinimisingReportsNotVisibleAndShowingReportsThePointerAgain)
{
    QCursor::setPos(50 + 120, 60 + 70);
    ProbeWindow w;
    ASSERT_TRUE(w.show());
    // Attached after the first showing, it counts only what follows: minimise, restore, hide and
    // show make the four changes expected at the end.
    QSignalSpy changed(w.probe, &PointerProbe::windowVisibleChanged);
    w.reports();
    w.visibilities();

    w.window.setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_FALSE(w.probe->windowVisible());
    w.window.setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_TRUE(w.probe->windowVisible());
    // The cursor has not moved from the probe's centre, hence the zero offset.
    EXPECT_EQ(w.reports(), (Reports{{true, {0, 0}}}));

    w.window.hide();
    settle();
    EXPECT_FALSE(w.probe->windowVisible());
    EXPECT_TRUE(w.reports().empty());
    ASSERT_TRUE(w.show());
    EXPECT_TRUE(w.probe->windowVisible());
    EXPECT_FALSE(w.reports().empty());
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(w.visibilities().back(), true);
}

TEST(PointerProbe, MovingToAnotherWindowLeavesTheOldOneSilent)
{
    QCursor::setPos(0, 0);
    ProbeWindow w;
    ASSERT_TRUE(w.show());
    QQuickWindow other;
    other.setGeometry(400, 60, 200, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // A report still queued for the old window is dropped too.
    QTest::mouseMove(&w.window, {130, 60});
    w.window.hide();
    w.probe->setParentItem(other.contentItem());
    settle();
    // Throws away the reports of hiding and of joining the new window; from here on, anything
    // recorded without touching the other window would come from the old one.
    w.reports();
    w.visibilities();

    QTest::mouseMove(&w.window, {10, 10});
    w.window.show();
    settle();
    EXPECT_TRUE(w.visibilities().empty());
    EXPECT_TRUE(w.reports().empty());
    // The probe keeps its position (100, 50) under the new parent, so its centre is again at (120,
    // 70).
    QTest::mouseMove(&other, {120, 70});
    EXPECT_EQ(w.reports(), (Reports{{true, {0, 0}}}));

    // Without a parent item the probe is in no window and must count as not visible.
    w.probe->setParentItem(nullptr);
    EXPECT_FALSE(w.probe->windowVisible());
}

} // namespace
} // namespace velmora
