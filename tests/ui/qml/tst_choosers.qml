import QtQuick
import QtTest
import Velmora

// The kit's check box and segmented picker show the caller's value only: a click asks for a
// change and nothing moves until the caller passes the new value.
TestCase {
    id: testCase

    name: "Choosers"
    visible: true
    when: windowShown
    width: 400
    height: 120

    Component {
        id: checkbox

        Checkbox {
            property list<bool> asked: []

            text: "Kitchen"
            on: false
            onFlipped: value => asked.push(value)
        }
    }

    Component {
        id: segmented

        SegmentedPicker {
            property list<string> asked: []

            label: "Kind"
            options: [{value: "one", label: "One bot"}, {value: "all", label: "Several bots"}]
            value: "one"
            onPicked: value => asked.push(value)
        }
    }

    function test_aClickOnlyAsks() {
        const control = createTemporaryObject(checkbox, testCase);
        compare(control.Accessible.name, "Kitchen");
        mouseClick(control);
        compare(control.asked, [true]);
        verify(!control.checked, "unchanged until the caller says so");
        control.on = true;
        verify(control.checked);
        mouseClick(control);
        compare(control.asked, [true, false]);
        verify(control.checked);
        control.enabled = false;
        mouseClick(control);
        compare(control.asked.length, 2, "a disabled control asks nothing");
    }

    function test_aSegmentAsksForItsValue() {
        const picker = createTemporaryObject(segmented, testCase);
        compare(picker.Accessible.name, "Kind");
        // The first segment is the chosen one: clicking it asks nothing.
        mouseClick(picker, 10, picker.height / 2);
        compare(picker.asked, []);
        mouseClick(picker, picker.width - 10, picker.height / 2);
        compare(picker.asked, ["all"]);
        picker.value = "all";
        mouseClick(picker, picker.width - 10, picker.height / 2);
        compare(picker.asked, ["all"]);
        mouseClick(picker, 10, picker.height / 2);
        compare(picker.asked, ["all", "one"]);
    }
}
