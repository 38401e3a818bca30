import QtQuick
import QtTest
import Velmora
import VelmoraTest

// Settings rows over a real model: a switch row shows only what its caller passes, and the icon
// picker hands every click to the model and marks exactly the stored choice.
TestCase {
    id: testCase

    name: "SettingsBlocks"
    visible: true
    when: windowShown
    width: 520
    height: 300

    Component {
        id: switchRow

        SwitchRow {
            width: 480
            title: "Keep awake"
            note: "Why"
            symbol: "moon.zzz.fill"
            on: false
        }
    }

    Component {
        id: picker

        AppIconPicker {}
    }

    SignalSpy {
        id: toggles

        signalName: "toggled"
    }

    function cleanup() {
        Harness.reset();
    }

    function test_aSwitchRowMovesOnlyWhenItsCallerDoes() {
        const row = createTemporaryObject(switchRow, testCase);
        const control = findChild(row, "switch");
        toggles.clear();
        toggles.target = row;
        mouseClick(control);
        compare(toggles.count, 1);
        compare(toggles.signalArguments[0][0], true);
        verify(!control.checked, "the caller ignored it");
        row.on = true;
        verify(control.checked);
    }

    function test_theIconPickerMarksTheStoredChoice() {
        Harness.startModel();
        const row = createTemporaryObject(picker, testCase);
        const chosen = () => ["automatic", "glow", "black", "white"].filter(c => findChild(row, c).chosen);
        compare(chosen(), [ModelView.prefs.icon]);
        mouseClick(findChild(row, "black"));
        compare(ModelView.prefs.icon, "black");
        compare(chosen(), ["black"]);
        compare(findChild(row, "black").Accessible.selected, true);
        compare(findChild(row, "glow").Accessible.name, ModelView.tr.text("appIconGlow"));
    }
}
