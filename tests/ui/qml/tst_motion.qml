import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase

    name: "Motion"
    // Shown, so that its views take input and are laid out (a TestCase is hidden by default).
    visible: true
    when: windowShown
    width: 500
    height: 400

    Component {
        id: box

        Rectangle {
            width: 10
            height: 10

            Behavior on width {
                enabled: Motion.tx.animates

                TxAnimation {}
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_aTransactionAnimatesItsChanges() {
        const r = createTemporaryObject(box, testCase);
        Motion.withAnimation(Motion.easeOut(0.4), function () {
            r.width = 110;
        });
        verify(!Motion.tx.animates);
        // The animation runs on after the transaction has closed.
        wait(120);
        verify(r.width > 10 && r.width < 110, r.width);
        tryCompare(r, "width", 110);
    }

    function test_changesOutsideATransactionAreInstant() {
        const r = createTemporaryObject(box, testCase);
        r.width = 50;
        compare(r.width, 50);
    }

    function test_reduceCanBeSetByATest() {
        Motion.reduce = true;
        verify(Motion.reduce);
        Harness.reset();
        verify(!Motion.reduce);
    }
}
