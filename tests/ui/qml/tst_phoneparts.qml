import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The phone's pieces: the frame's screen, the switch, the tile and the two-line label.
TestCase {
    id: testCase

    name: "PhoneParts"
    visible: true
    when: windowShown
    width: 300
    height: 400

    Component {
        id: frame

        IPhoneFrame {
            Rectangle {
                objectName: "content"
                anchors.fill: parent
                color: "red"
            }
        }
    }

    Component {
        id: phoneSwitch

        PhoneSwitch {}
    }

    Component {
        id: tile

        ShortcutTile {}
    }

    Component {
        id: label

        PhoneText {
            width: 100
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_theScreenIsTheFrameLessFiveOnEverySide() {
        const f = createTemporaryObject(frame, testCase);
        compare(f.width, 156);
        compare(f.height, 316);
        const screen = findChild(f, "screen");
        compare(Qt.rect(screen.x, screen.y, screen.width, screen.height), Qt.rect(5, 5, 146, 306));
        verify(screen.clip);
        // The content is under the bezel, which is under the island.
        const content = findChild(f, "content");
        compare(content.width, 146);
        const bezel = findChild(f, "bezel");
        verify(bezel.mapToItem(f, 0, 0).x === 0 && bezel.width === 156);
        compare(findChild(f, "island").y, 11);
    }

    function test_theSwitchShowsItsStateAtEitherEnd() {
        const data = [
            {on: false, knobX: 0, track: Theme.tertiary},
            {on: true, knobX: 10, track: PhoneColors.green}
        ];
        for (const d of data) {
            const s = createTemporaryObject(phoneSwitch, testCase, {on: d.on});
            compare(findChild(s, "knob").x, d.knobX, "on " + d.on);
            compare(String(findChild(s, "track").color), String(d.track), "on " + d.on);
        }
        // Changed inside a transaction, the knob slides there.
        const s = createTemporaryObject(phoneSwitch, testCase, {on: false});
        Motion.withAnimation(Motion.spring(0.3, 0.75), () => s.on = true);
        const knob = findChild(s, "knob");
        verify(knob.x < 10);
        tryCompare(knob, "x", 10);
    }

    function test_theTileScalesEveryMeasure() {
        const data = [{size: 44, glyph: 18.48, radius: 10.56}, {size: 24, glyph: 10.08, radius: 5.76}];
        for (const d of data) {
            const t = createTemporaryObject(tile, testCase, {size: d.size});
            compare(t.width, d.size);
            fuzzyCompare(t.radius, d.radius, 1e-9);
            fuzzyCompare(findChild(t, "glyph").size, d.glyph, 1e-9);
        }
    }

    function test_aLabelShowsTwoLinesAtMost() {
        const one = createTemporaryObject(label, testCase, {text: "Ask"});
        compare(one.lineCount, 1);
        compare(one.horizontalAlignment, Text.AlignHCenter);
        const wide = createTemporaryObject(label, testCase, {text: "Allow this Shortcut to connect to a host with a long name"});
        compare(wide.lineCount, 2);
        verify(wide.truncated);
    }
}
