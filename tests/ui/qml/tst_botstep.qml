import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The bot page over a real model and the faked bot service: adding by the name typed twice and by
// session id, renaming in the sheet, removing after the confirmation, and the strict echo switch
// that turns off only once confirmed.
TestCase {
    id: testCase

    name: "BotStep"
    visible: true
    when: windowShown
    width: 640
    height: 900

    Component {
        id: step

        BotStep {
            width: 600
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function row(page, index) {
        return findChild(page, "botList").itemAtIndex(index);
    }

    function test_aSessionNamedTwiceIsAddedAndTheFormMovesAside() {
        Harness.startWithBotService([]);
        Harness.createSession("Kitchen");
        const page = createTemporaryObject(step, testCase);
        const form = findChild(page, "addForm");
        const add = findChild(form, "add");
        verify(form.visible);
        verify(add.prominent, "the first bot's Add is the page's main action");
        verify(!findChild(page, "next").visible);

        page.presenter.name = "Kitchen";
        page.presenter.again = "kitchen";
        verify(page.presenter.mismatch, "letter case counts");
        verify(!add.enabled);
        page.presenter.again = "Kitchen  ";
        verify(add.enabled, "trailing spaces do not");
        mouseClick(add);
        tryCompare(ModelView.bots, "count", 1);
        tryCompare(page.presenter, "phase", ButtonPhase.Done);
        compare(page.presenter.name, "");
        compare(page.presenter.again, "");
        tryVerify(() => !form.visible && findChild(page, "addAnother").visible);
        verify(findChild(page, "next").visible);
        tryVerify(() => row(page, 0) !== null);
        compare(row(page, 0).name, "Kitchen");
        tryCompare(page.presenter, "phase", ButtonPhase.Idle, 3000);
    }

    function test_aSessionIdAndANameAddABot() {
        Harness.startWithBotService([]);
        const id = Harness.createSession("Garage");
        const page = createTemporaryObject(step, testCase);
        page.presenter.advancedOpen = true;
        const add = findChild(page, "addSession");
        page.presenter.sessionId = id + " ";
        page.presenter.spokenName = "Garage";
        verify(!add.enabled, "a space is not a digit");
        page.presenter.sessionId = id;
        verify(add.enabled);
        waitForRendering(page);
        mouseClick(add);
        tryCompare(ModelView.bots, "count", 1);
        // The row is made after the model has the bot: wait for it too.
        tryVerify(() => row(page, 0) !== null);
        compare(row(page, 0).sessionId, id);
        compare(page.presenter.sessionId, "");
        verify(page.presenter.advancedOpen, "the advanced section stays open");
    }

    function test_renameInTheSheetAndRemoveAfterTheConfirmation() {
        Harness.startWithBotService(["velmora"]);
        const page = createTemporaryObject(step, testCase);
        tryVerify(() => row(page, 0) !== null);
        const sheet = findChild(page, "renameSheet");
        mouseClick(findChild(row(page, 0), "rename"));
        tryCompare(sheet, "opened", true);
        compare(page.presenter.renameText, "velmora");
        page.presenter.renameText = " \t";
        verify(!findChild(page, "saveRename").enabled);
        keyClick(Qt.Key_Escape);
        tryCompare(sheet, "visible", false);
        compare(page.presenter.renaming, "");

        mouseClick(findChild(row(page, 0), "rename"));
        tryCompare(sheet, "opened", true);
        compare(page.presenter.renameText, "velmora", "the sheet opens with the current name again");
        page.presenter.renameText = "Velmora Home";
        mouseClick(findChild(page, "saveRename"));
        tryCompare(sheet, "visible", false);
        tryCompare(row(page, 0), "name", "Velmora Home");

        const alert = findChild(page, "removalAlert");
        mouseClick(findChild(row(page, 0), "remove"));
        tryCompare(alert, "opened", true);
        compare(alert.title, ModelView.tr.fmt("confirmRemoveBot", {
            name: "Velmora Home"
        }));
        mouseClick(findChild(page, "confirmRemoval"));
        tryCompare(ModelView.bots, "count", 0);
        tryVerify(() => findChild(page, "addForm").visible);
    }

    function test_turningStrictEchoOffAsksFirst() {
        Harness.startState("key-ok");
        const page = createTemporaryObject(step, testCase);
        const form = findChild(page, "addForm");
        const toggle = findChild(form, "strictSwitch");
        const alert = findChild(page, "strictOffAlert");
        mouseClick(toggle);
        tryCompare(alert, "opened", true);
        verify(toggle.checked, "the switch waits for the answer");
        mouseClick(findChild(page, "keepStrict"));
        tryCompare(alert, "visible", false);
        verify(page.presenter.strict);
        verify(toggle.checked);

        mouseClick(toggle);
        tryCompare(alert, "opened", true);
        mouseClick(findChild(page, "turnOff"));
        tryCompare(alert, "visible", false);
        verify(!page.presenter.strict);
        verify(!toggle.checked);
    }

    function test_turnOnIsOfferedOnlyWhileStrictEchoIsOff() {
        Harness.startState("bots-loose");
        const page = createTemporaryObject(step, testCase);
        tryVerify(() => row(page, 1) !== null);
        verify(!findChild(row(page, 0), "turnOn").visible);
        const turnOn = findChild(row(page, 1), "turnOn");
        verify(turnOn.visible);
        mouseClick(turnOn);
        tryVerify(() => !findChild(row(page, 1), "turnOn").visible);
    }
}
