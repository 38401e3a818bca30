import QtQuick
import QtTest
import Velmora

// The timing pieces as a view wires them: the tour player and the pointer probe.
Item {
    id: root

    width: 200
    height: 200

    Component {
        id: player

        TourPlayer {
            count: 3
            autoAdvance: true
            running: true
        }
    }

    Component {
        id: clickable

        MouseArea {
            property alias probe: probe

            width: 80
            height: 80

            PointerProbe {
                id: probe

                anchors.fill: parent
                trackPointer: true
            }
        }
    }

    Component {
        id: spy

        SignalSpy {}
    }

    TestCase {
        id: testCase

        name: "Timing"
        when: windowShown

        function test_aPlayerMadeInQmlStartsWithItsCountAndAuto() {
            const p = createTemporaryObject(player, testCase);
            compare(p.count, 3);
            verify(p.autoAdvance);
            verify(!p.paused);
            p.hovering = true;
            verify(p.paused);
            compare(p.generation, 1);
            p.next();
            compare(p.index, 1);
            p.count = 7; // fixed once complete
            compare(p.count, 3);
        }

        function test_theProbeTakesNoClicksAndSeesTheWindow() {
            const area = createTemporaryObject(clickable, root);
            const clicks = createTemporaryObject(spy, testCase, {target: area, signalName: "clicked"});
            const reports = createTemporaryObject(spy, testCase, {target: area.probe, signalName: "pointer"});
            tryCompare(area.probe, "windowVisible", true);
            mouseClick(area, 40, 40);
            compare(clicks.count, 1);
            mouseMove(area, 70, 10);
            const last = reports.signalArguments[reports.count - 1];
            verify(last[0]);
            compare(last[1], Qt.point(30, -30));
        }
    }
}
