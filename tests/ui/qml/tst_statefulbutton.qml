import QtQuick
import QtTest
import Velmora

TestCase {
    id: testCase

    name: "StatefulButton"
    // Shown, so that its views take input and are laid out (a TestCase is hidden by default).
    visible: true
    when: windowShown
    width: 500
    height: 400

    Component {
        id: button

        StatefulButton {
            title: "Save"
            busyTitle: "Saving…"
        }
    }

    SignalSpy {
        id: clicks

        signalName: "clicked"
    }

    function test_clicksAreRefusedWhileBusyOrDisabled_data() {
        return [
            {tag: "idle", phase: ButtonPhase.Idle, disabled: false, clicks: 1},
            {tag: "busy", phase: ButtonPhase.Busy, disabled: false, clicks: 0},
            {tag: "done", phase: ButtonPhase.Done, disabled: false, clicks: 1},
            {tag: "failed", phase: ButtonPhase.Failed, disabled: false, clicks: 1},
            {tag: "disabled", phase: ButtonPhase.Idle, disabled: true, clicks: 0},
            {tag: "done but disabled", phase: ButtonPhase.Done, disabled: true, clicks: 0}
        ];
    }

    function test_clicksAreRefusedWhileBusyOrDisabled(data) {
        const b = createTemporaryObject(button, testCase, {phase: data.phase, disabled: data.disabled});
        clicks.clear();
        clicks.target = b;
        mouseClick(b);
        compare(clicks.count, data.clicks);
        // The button never moves its phase itself.
        compare(b.phase, data.phase);
    }

    function test_keepsTheWidthOfItsWidestTitle() {
        const b = createTemporaryObject(button, testCase, {phase: ButtonPhase.Busy});
        tryVerify(function () { return b.implicitWidth > 0; });
        const busy = b.implicitWidth;
        b.phase = ButtonPhase.Idle;
        // Back to the short title, the button narrows only by the spinner it no longer shows.
        tryVerify(function () { return b.implicitWidth < busy; });
        wait(300);
        verify(b.implicitWidth >= busy - 20 - 1, b.implicitWidth + " " + busy);
        compare(b.text, "Save");
    }
}
