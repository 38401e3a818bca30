import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The pieces the guides' scenes are drawn with: the tap ripple, the pulsing ring, the finder item.
TestCase {
    id: testCase

    name: "SceneParts"
    visible: true
    when: windowShown
    width: 200
    height: 200

    Component {
        id: ripple

        TapRipple {
            size: 30
        }
    }

    Component {
        id: ringed

        Rectangle {
            id: button

            property alias ring: ring
            required property bool play

            width: 60
            height: 22
            radius: 11

            Highlight {
                id: ring

                itemRadius: 11
                play: button.play
            }
        }
    }

    Component {
        id: finder

        FinderItem {
            name: "Velmora.zip"
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_aRippleNotPlayingIsInvisibleAndStill() {
        const r = createTemporaryObject(ripple, testCase, {play: false, count: 3});
        compare(r.opacity, 0);
        compare(r.phase, 0);
        verify(!r.started);
    }

    function test_aPlayingRippleIsInvisibleUntilItsPulsesAndAfter() {
        // Expanded and transparent from the start: the first pulse comes after the delay.
        const r = createTemporaryObject(ripple, testCase, {play: true, count: 2, delay: 5});
        compare(r.opacity, 1);
        compare(r.phase, 1);
        verify(r.started);
        const none = createTemporaryObject(ripple, testCase, {play: true, count: 0});
        compare(none.phase, 1);
        verify(!none.started);
        // A pulse grows from half size while it fades, and ends invisible.
        const quick = createTemporaryObject(ripple, testCase, {play: true, count: 1, delay: 0});
        tryVerify(() => quick.phase < 0.5);
        verify(quick.scale < 1);
        tryCompare(quick, "phase", 1);
        compare(quick.scale, 1.5);
    }

    function test_aHiddenRippleStopsForGood() {
        const r = createTemporaryObject(ripple, testCase, {play: true, count: 3, delay: 0});
        tryVerify(() => r.phase < 1);
        r.visible = false;
        compare(r.phase, 1);
        r.visible = true;
        wait(100);
        compare(r.phase, 1);
    }

    function test_theRingPulsesOnlyWhilePlaying() {
        const still = createTemporaryObject(ringed, testCase, {play: false});
        const pulse = findChild(still.ring, "pulse");
        compare(still.ring.children[0].opacity, 1);
        verify(!pulse.running);

        const b = createTemporaryObject(ringed, testCase, {play: true});
        const ring = b.ring.children[0];
        compare(ring.opacity, 0.45);
        verify(findChild(b.ring, "pulse").running);
        tryVerify(() => ring.opacity > 0.6);
        // Once play turns false it stops at full opacity.
        b.play = false;
        compare(ring.opacity, 1);
        verify(!findChild(b.ring, "pulse").running);
        // Its outer edge lies 3.5 outside the item.
        compare(b.ring.width, b.width + 7);
        compare(b.ring.x, -3.5);
    }

    function test_theRingRestsWhileHidden() {
        const b = createTemporaryObject(ringed, testCase, {play: true});
        b.visible = false;
        verify(!findChild(b.ring, "pulse").running);
    }

    function test_aSelectedNameIsWhiteOnTheAccent() {
        const item = createTemporaryObject(finder, testCase);
        const label = findChild(item, "label");
        compare(String(label.color), String(Theme.foreground));
        item.selected = true;
        compare(String(label.color), String(Theme.onPrimary));
        compare(String(label.parent.color), String(Theme.primary));
    }
}
