import QtQuick
import QtQuick.Window
import QtTest
import Velmora
import VelmoraTest

// The live mark in a window of its own: it lives only while that window can be seen.
TestCase {
    id: testCase

    name: "LiveMark"
    when: windowShown

    Component {
        id: markWindow

        Window {
            property alias mark: mark

            width: 120
            height: 120

            LiveMark {
                id: mark

                x: 46
                y: 46
                style: "glow"
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    // No timer event anywhere for a while. A loaded machine can deliver a late timer of some
    // other object into the first wait, so a second wait decides; a mark that keeps waking fails both.
    function restsWithoutWakeUps() {
        return Harness.wakeUpsDuring(300) === 0 || Harness.wakeUpsDuring(300) === 0;
    }

    function test_aHiddenMarkRestsAndCostsNoWakeUps() {
        Motion.reduce = false;
        const w = createTemporaryObject(markWindow, testCase);
        const life = findChild(w.mark, "life");
        w.visible = true;
        tryCompare(life, "live", true);
        verify(Harness.timersIn(w.mark) > 0, "a live mark waits for its next blink or glance");
        // The pointer right of the mark, one mark size away: the eyes look right.
        mouseMove(w.mark, 28 + 14, 14);
        tryCompare(life.gaze, "x", 3.2);

        w.visible = false;
        tryCompare(life, "live", false);
        compare(life.gaze, Qt.point(0, 0));
        compare(life.openness, 1);
        compare(Harness.timersIn(w.mark), 0);
        verify(restsWithoutWakeUps());

        w.visible = true;
        tryCompare(life, "live", true);
    }

    function test_underReduceMotionTheMarkRests() {
        Motion.reduce = true;
        const w = createTemporaryObject(markWindow, testCase);
        const life = findChild(w.mark, "life");
        w.visible = true;
        tryCompare(findChild(w.mark, "probe"), "windowVisible", true);
        verify(!life.live);
        mouseMove(w.mark, 42, 14);
        compare(life.gaze, Qt.point(0, 0));
        compare(Harness.timersIn(w.mark), 0);
        verify(restsWithoutWakeUps());
    }
}
