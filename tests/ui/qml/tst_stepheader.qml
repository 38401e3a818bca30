import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase

    name: "StepHeader"
    // Shown, so that its views take input and are laid out (a TestCase is hidden by default).
    visible: true
    when: windowShown
    width: 500
    height: 400

    Component {
        id: header

        StepHeader {
            width: 300
            symbol: "link"
            tint: Tint.account
            title: "Account"
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_theTileSpringsIn() {
        Motion.reduce = false;
        const h = createTemporaryObject(header, testCase);
        const tile = findChild(h, "tile");
        verify(h.shown);
        verify(tile.scale < 1, tile.scale);
        tryCompare(tile, "scale", 1);
        tryCompare(tile, "opacity", 1);
    }

    function test_reduceMotionShowsTheTileAtOnce() {
        Motion.reduce = true;
        const h = createTemporaryObject(header, testCase);
        const tile = findChild(h, "tile");
        compare(tile.scale, 1);
        compare(tile.opacity, 1);
    }
}
