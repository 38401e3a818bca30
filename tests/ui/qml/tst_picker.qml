import QtQuick
import QtTest
import Velmora
import VelmoraTest

// A picker row hands over the user's choice and nothing else; the caller keeps the value.
Item {
    id: root

    width: 420
    height: 300

    Component {
        id: row

        PickerRow {
            id: r

            // Whether the caller takes a choice.
            property bool takes: true

            width: 400
            label: "Icon"
            options: [{value: "glow", label: "Glow"}, {value: "black", label: "Black"}, {value: "white", label: "White"}]
            value: "glow"
            onPicked: chosen => {
                if (r.takes)
                    r.value = chosen;
            }
        }
    }

    Component {
        id: spy

        SignalSpy {}
    }

    TestCase {
        id: testCase

        name: "PickerRow"
        when: windowShown

        function cleanup() {
            Harness.reset();
        }

        // Opens the menu and clicks the option at `index`.
        function choose(r, index) {
            const picker = findChild(r, "picker");
            r.openMenu();
            tryCompare(picker.popup, "opened", true);
            const list = picker.popup.contentItem;
            tryVerify(() => list.itemAtIndex(index) !== null);
            waitForItemPolished(list);
            mouseClick(list.itemAtIndex(index));
            tryCompare(picker.popup, "visible", false);
        }

        function test_onlyAChoiceOfTheUserIsHandedOver() {
            const r = createTemporaryObject(row, root);
            const picked = createTemporaryObject(spy, testCase, {target: r, signalName: "picked"});
            const picker = findChild(r, "picker");
            compare(picker.displayText, "Glow");
            r.value = "white";
            compare(picker.displayText, "White");
            r.options = [{value: "white", label: "Weiß"}, {value: "glow", label: "Leuchten"}];
            compare(picker.displayText, "Weiß");
            r.value = "none of them";
            compare(picker.displayText, "");
            compare(picked.count, 0);

            r.value = "glow";
            choose(r, 0);
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "white");
            compare(picker.displayText, "Weiß");
        }

        function test_aRefusedChoiceShowsTheCallersValue() {
            const r = createTemporaryObject(row, root, {takes: false});
            choose(r, 1);
            compare(r.value, "glow");
            compare(findChild(r, "picker").displayText, "Glow");
        }

        function test_noOptionsStillShowsTheRow() {
            const r = createTemporaryObject(row, root, {options: [], value: ""});
            const picked = createTemporaryObject(spy, testCase, {target: r, signalName: "picked"});
            verify(r.height >= 40);
            compare(findChild(r, "picker").count, 0);
            compare(picked.count, 0);
        }
    }
}
