import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase

    name: "SiriOrb"
    when: windowShown
    // Shown, so that what the tests make is drawn.
    visible: true
    width: 100
    height: 100

    Component {
        id: orb

        SiriOrb {
            // Small, so that its loop renders quickly.
            size: 8
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_reduceMotionShowsOneStillPicture() {
        Motion.reduce = true;
        const o = createTemporaryObject(orb, testCase);
        compare(o.width, 8);
        waitForRendering(o);
        wait(200);
        verify(!o.player.looping);
        compare(o.player.frame, -1);
        // The picture spreads beyond the 8 × 8 item: grab the test's own area around it.
        const image = grabImage(testCase);
        verify(image.pixel(4, 4).a > 0 && String(image.pixel(4, 4)) !== String(image.pixel(60, 60)), image.pixel(4, 4));
        Motion.reduce = false;
        tryCompare(o.player, "looping", true, 60000);
        Motion.reduce = true;
        compare(o.player.looping, false);
    }

    function test_theLoopPlaysOnlyWhileShown() {
        Motion.reduce = false;
        const o = createTemporaryObject(orb, testCase);
        tryCompare(o.player, "looping", true, 60000);
        const started = o.player.frame;
        tryVerify(function () {
            return o.player.frame !== started;
        }, 2000);
        o.visible = false;
        const held = o.player.frame;
        wait(300);
        compare(o.player.frame, held);
        o.visible = true;
        tryVerify(function () {
            return o.player.frame !== held;
        }, 2000);
    }
}
