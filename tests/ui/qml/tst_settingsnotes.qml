import QtQuick
import QtQuick.Layouts
import QtTest
import Velmora
import VelmoraTest

// The settings page's login-item notes and its reset-everything row with the confirmation.
TestCase {
    id: testCase

    name: "SettingsNotes"
    visible: true
    when: windowShown
    width: 600
    height: 500

    Component {
        id: notesAndRow

        ColumnLayout {
            readonly property LoginItemNotes notes: notes
            readonly property ResetRow row: row

            width: 560
            spacing: 8

            LoginItemNotes {
                id: notes
            }

            ResetRow {
                id: row
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function makeView() {
        const view = createTemporaryObject(notesAndRow, testCase);
        verify(view);
        return view;
    }

    function test_loginNotesShowWhatStandsInTheWay() {
        Harness.startState("translocated");
        const view = makeView();
        const error = findChild(view.notes, "loginError");
        const approval = findChild(view.notes, "loginApproval");
        verify(!view.notes.visible, "nothing to say: no room taken");
        compare(view.notes.height, 0);

        ModelView.setLoginItem(true);
        tryCompare(error, "visible", true);
        compare(error.text, ModelView.tr.text("loginTranslocated"));
        verify(!approval.visible);

        // Both at once: the failure first.
        Harness.putLoginItem("needsApproval", "failed");
        tryCompare(approval, "visible", true);
        compare(error.text, ModelView.tr.text("loginFailed"));
        tryVerify(() => error.y + error.height <= approval.y, 1000, "the failure first");
    }

    function test_approvalNoteOpensTheDesktopSettings() {
        Harness.startModel();
        const view = makeView();
        const approval = findChild(view.notes, "loginApproval");
        Harness.putLoginItem("needsApproval", "");
        tryCompare(approval, "visible", true);
        verify(!findChild(view.notes, "loginError").visible);
        compare(approval.text, ModelView.tr.text("loginNeedsApproval"));
        // Developer mode's login items open nothing and change nothing.
        mouseClick(findChild(view.notes, "openLoginItems"));
        compare(ModelView.loginItem, "needsApproval");
        ModelView.setLoginItem(false);
        tryCompare(view.notes, "visible", false);
    }

    function openAlert(view) {
        const alert = findChild(view.row, "resetAlert");
        mouseClick(findChild(view.row, "resetButton"));
        tryCompare(alert, "opened", true);
        return alert;
    }

    function test_resetRemovesTheKeyOnlyWithTheBoxTicked() {
        Harness.startWithBotService(["velmora"]);
        const view = makeView();
        const box = findChild(view.row, "removeKey");
        verify(ModelView.snapshot.credential.present);

        let alert = openAlert(view);
        verify(!box.checked, "the box starts clear");
        mouseClick(box);
        verify(box.checked);
        mouseClick(findChild(view.row, "cancelReset"));
        tryCompare(alert, "opened", false);
        alert = openAlert(view);
        verify(!box.checked, "clear again at the next showing");
        mouseClick(findChild(view.row, "confirmReset"));
        tryCompare(alert, "opened", false);
        tryCompare(ModelView, "resetting", true);
        tryCompare(ModelView, "resetting", false);
        verify(ModelView.snapshot.credential.present, "the key was kept");
        compare(ModelView.bots.count, 0);

        alert = openAlert(view);
        mouseClick(box);
        mouseClick(findChild(view.row, "confirmReset"));
        tryCompare(ModelView, "resetting", true);
        tryCompare(ModelView, "resetting", false);
        verify(!ModelView.snapshot.credential.present, "the key went too");
    }

    function test_returnAndEnterCancel_data() {
        return [{tag: "return", key: Qt.Key_Return}, {tag: "enter", key: Qt.Key_Enter},
                {tag: "escape", key: Qt.Key_Escape}];
    }

    function test_returnAndEnterCancel(data) {
        Harness.startModel();
        Harness.hold("reset");
        const view = makeView();
        const alert = openAlert(view);
        mouseClick(findChild(view.row, "removeKey"));
        // Even with the reset button focused.
        findChild(view.row, "confirmReset").forceActiveFocus();
        keyClick(data.key);
        tryCompare(alert, "opened", false);
        compare(view.row.presenter.confirming, false);
        wait(50);
        verify(!Harness.waiting("reset"), "no reset started");
        compare(view.row.presenter.removeKey, false);
    }

    function test_noResetWhileResetting() {
        Harness.startModel();
        const view = makeView();
        Harness.hold("reset");
        openAlert(view);
        mouseClick(findChild(view.row, "confirmReset"));
        tryVerify(() => Harness.waiting("reset"));
        const button = findChild(view.row, "resetButton");
        compare(button.enabled, false);
        Harness.release("reset");
        tryCompare(button, "enabled", true);
    }
}
