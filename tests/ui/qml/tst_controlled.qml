import QtQuick
import QtQuick.Controls
import QtTest
import Velmora
import VelmoraTest

// The controlled control: a switch shows the model's value and changes only when the model
// does. A click asks the model (or a confirmation) and puts the binding back, so a refused or
// pending change leaves the switch as the model says.
TestCase {
    id: testCase

    name: "ControlledControl"
    visible: true
    when: windowShown
    width: 200
    height: 100

    Component {
        id: menuBarSwitch

        Switch {
            // false: the click is only a request a confirmation must grant first.
            property bool asks: true

            checked: ModelView.prefs.showMenuBar
            onToggled: {
                if (asks)
                    ModelView.setShowMenuBar(checked);
                checked = Qt.binding(() => ModelView.prefs.showMenuBar);
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_theSwitchFollowsTheModelOnly() {
        Harness.startModel();
        const control = createTemporaryObject(menuBarSwitch, testCase);
        verify(control.checked);
        mouseClick(control);
        verify(!ModelView.prefs.showMenuBar);
        verify(!control.checked);

        control.asks = false;
        mouseClick(control);
        verify(!control.checked, "nothing was granted");

        ModelView.setShowMenuBar(true);
        verify(control.checked, "the binding is back");
    }
}
