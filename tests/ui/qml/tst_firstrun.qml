import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The notices over every page: the request to move the program, by where it runs from, and the
// import card over an earlier version's folder, with its keep switches and the import itself.
TestCase {
    id: testCase

    name: "FirstRunNotices"
    visible: true
    when: windowShown
    width: 640
    height: 700

    Component {
        id: notices

        FirstRunNotices {
            width: 600
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_placementCallout_data() {
        return [
            {
                tag: "applications",
                state: "first-start",
                shown: false
            },
            {
                tag: "translocated",
                state: "translocated",
                shown: true,
                style: BadgeStyle.Danger,
                text: "moveTranslocated"
            },
            {
                tag: "elsewhere",
                state: "moved-elsewhere",
                shown: true,
                style: BadgeStyle.Warning,
                text: "moveOutside"
            }
        ];
    }

    function test_placementCallout(data) {
        Harness.startState(data.state);
        const strip = createTemporaryObject(notices, testCase);
        const callout = findChild(strip, "placement");
        compare(callout.visible, data.shown);
        if (!data.shown)
            return;
        compare(callout.style, data.style);
        compare(callout.title, ModelView.tr.text("moveTitle"));
        compare(callout.text, ModelView.tr.text(data.text));
    }

    function test_theCardImportsWithTheShortcutsChosenToKeep() {
        Harness.startLive("legacy");
        const strip = createTemporaryObject(notices, testCase);
        const card = findChild(strip, "importCard");
        tryCompare(card, "visible", true);
        verify(findChild(card, "found").text.indexOf("~/.velmora") >= 0);
        compare(ModelView.legacy.bots, 2);
        compare(ModelView.legacy.shortcuts, 3, "the retired one is not counted");
        verify(findChild(card, "hasKey").visible);
        // Only the sessionless Shortcut of a bot the folder names may be kept.
        compare(ModelView.importOffers.count, 1);
        const keep = findChild(card, "keep-b1b1b1b1b1b1");
        verify(keep !== null);
        const toggle = findChild(keep, "keepSwitch");
        verify(!toggle.checked);
        mouseClick(toggle);
        tryCompare(toggle, "checked", true);
        compare(ModelView.importKeep.length, 1);
        compare(ModelView.importKeep[0], "b1b1b1b1b1b1");

        const button = findChild(card, "importButton");
        mouseClick(button);
        mouseClick(button);
        tryCompare(card, "visible", false, 10000);
        tryCompare(ModelView.bots, "count", 2);
    }

    function test_importLaterPutsTheCardAway() {
        Harness.startLive("legacy");
        const strip = createTemporaryObject(notices, testCase);
        const card = findChild(strip, "importCard");
        tryCompare(card, "visible", true);
        mouseClick(findChild(card, "importLater"));
        tryCompare(card, "visible", false);
        verify(ModelView.prefs.importDismissed);
        verify(ModelView.canImport, "the review action could bring it back");
    }
}
