import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The API-key page over a real model and the faked bot service: a saved key is checked and
// shown with the service's verdict, and never reaches the log or the accessibility tree; a
// removal asks first and can be undone.
TestCase {
    id: testCase

    name: "AccountStep"
    visible: true
    when: windowShown
    width: 640
    height: 600

    Component {
        id: step

        AccountStep {
            width: 600
        }
    }

    SignalSpy {
        id: done

        signalName: "done"
    }

    function cleanup() {
        done.clear();
        Harness.reset();
    }

    // Waits until the form or the status has faded in: a click on a fading item is lost.
    function settled(page, name) {
        tryCompare(findChild(page, name), "opacity", 1);
    }

    function makePage() {
        const page = createTemporaryObject(step, testCase);
        done.target = page;
        return page;
    }

    function test_aNewKeyIsSavedCheckedAndKeptOutOfLogsAndAccessibility() {
        Harness.startWithBotService(["velmora"]);
        const page = makePage();
        tryCompare(page.presenter, "accepted", Verdict.Yes);
        settled(page, "status");
        mouseClick(findChild(page, "replaceKey"));
        verify(page.presenter.showsForm);
        settled(page, "form");
        verify(findChild(page, "cancel").visible, "replacing offers cancel");

        // The service turns this one down.
        const key = "rejected-key";
        page.presenter.key = key;
        const texts = Harness.accessibleTexts(page).join("\n");
        verify(texts.indexOf(key) < 0, "the typed key has no accessible text");
        mouseClick(findChild(page, "save"));
        tryCompare(done, "count", 1);
        verify(!page.presenter.showsForm);
        tryCompare(page.presenter, "accepted", Verdict.No);
        compare(page.presenter.noteKeys[0], "keyRejectedNote");
        // The log is written: the save is there, the key is not.
        tryVerify(() => Harness.logContains("credential-saved"), 5000, "the save is logged");
        verify(!Harness.logContains(key), "the log holds no key");
    }

    function test_aRemovalAsksFirstAndCanBeUndone() {
        Harness.startWithBotService(["velmora"]);
        const page = makePage();
        tryCompare(page.presenter, "accepted", Verdict.Yes);
        settled(page, "status");
        const alert = findChild(page, "removalAlert");
        mouseClick(findChild(page, "removeKey"));
        tryCompare(alert, "opened", true);
        compare(alert.message, ModelView.tr.text("removeKeyConfirmBody"));
        mouseClick(findChild(page, "cancelRemoval"));
        tryCompare(alert, "opened", false);
        verify(ModelView.snapshot.credential.present, "cancel removes nothing");

        mouseClick(findChild(page, "removeKey"));
        tryCompare(alert, "opened", true);
        mouseClick(findChild(page, "confirmRemoval"));
        tryCompare(alert, "visible", false);
        tryVerify(() => page.presenter.showsForm && page.presenter.showsUndo);
        settled(page, "form");
        compare(page.presenter.loginNoteKey, "loginNone");
        verify(!findChild(page, "cancel").visible, "no key in use: nothing to cancel");

        mouseClick(findChild(page, "undo"));
        tryVerify(() => !page.presenter.showsForm);
        verify(!page.presenter.showsUndo);
        tryCompare(page.presenter, "accepted", Verdict.Yes);
        compare(done.count, 0);
    }

    function test_aBlankKeyCannotBeSavedAndKeysAreMadeOnTheServicesPage() {
        Harness.startState("first-start");
        const page = makePage();
        settled(page, "form");
        mouseClick(findChild(page, "createKey"));
        compare(Harness.opened.length, 1);
        compare(Harness.opened[0], String(Links.keysURL));
        const save = findChild(page, "save");
        page.presenter.key = " \t ";
        verify(!save.enabled);
        page.presenter.key = "\n";
        verify(save.enabled, "line breaks count: the model judges them");
    }
}
