import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase

    name: "MarkDrawing"
    when: windowShown
    // Shown, so that what the tests make is drawn.
    visible: true
    width: 100
    height: 100

    Component {
        id: mark

        MarkDrawing {
            size: 54
            style: "black"
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_drawsTheMarkAtItsSize() {
        const m = createTemporaryObject(mark, testCase);
        compare(m.implicitWidth, 54);
        compare(m.implicitHeight, 54);
        waitForRendering(m);
        const image = grabImage(m);
        // One pixel a mark unit: the left eye's middle is white, below the eyes the square is black.
        compare(String(image.pixel(21, 35)), "#ffffff");
        compare(String(image.pixel(27, 48)), "#000000");
    }

    function test_gazeAndBlinkAnimateInsideATransaction() {
        const m = createTemporaryObject(mark, testCase);
        Motion.withAnimation(Motion.easeOut(0.4), function () {
            m.blink = 0.12;
            m.gazeX = 3.2;
        });
        wait(100);
        verify(m.blink < 1 && m.blink > 0.12, m.blink);
        verify(m.gazeX > 0 && m.gazeX < 3.2, m.gazeX);
        tryCompare(m, "blink", 0.12);
        tryCompare(m, "gazeX", 3.2);
        // Outside a transaction the eyes jump.
        m.gazeY = -2.4;
        compare(m.gazeY, -2.4);
    }

    function test_unknownStyleIsRefused() {
        const m = createTemporaryObject(mark, testCase);
        ignoreWarning(/unknown icon style "automatic"/);
        m.style = "automatic";
        compare(m.style, "black");
    }
}
