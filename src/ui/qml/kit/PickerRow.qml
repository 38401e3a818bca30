import QtQuick
import QtQuick.Layouts
import Velmora

// A settings row choosing one value from a pop-up menu: an optional symbol, the label with an
// optional info button, and the picker showing the chosen option. The value is the caller's: the
// row tells of the user's choice with `picked` and changes nothing by itself.
Row {
    id: root

    // The row's label; it also names the picker and the info button.
    required property string label
    // The choices in menu order, each {value, label}: `value` is what is stored, `label` shown.
    required property var options
    // The chosen option's value, owned by the caller.
    required property string value
    // A symbol at the start of the row; empty for none.
    property string symbol: ""
    // The help text of an info button after the label; empty for none.
    property string info: ""

    // The user chose the option of `value`; the caller stores it.
    signal picked(string value)

    // Opens the menu of options (for a shot).
    function openMenu() {
        picker.popup.open();
    }

    RowIcon {
        id: icon

        visible: root.symbol !== ""
        // Any known name while hidden, so that no placeholder warning comes.
        symbol: root.symbol !== "" ? root.symbol : "info.circle"
        color: Theme.muted
    }

    // The label keeps its full width before the picker and the spacer get any.
    InlineInfo {
        Layout.preferredWidth: implicitWidth
        Layout.minimumWidth: Math.min(implicitWidth, root.width - 24 - (icon.visible ? icon.width + 10 : 0) - 10 - 12 - 10 - 40)
        info: root.info !== "" ? infoButton : null
        label: Text {
            text: root.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.foreground
        }

        readonly property InfoButton infoButton: InfoButton {
            label: root.label
            text: root.info
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 12
    }

    MenuPicker {
        id: picker

        objectName: "picker"
        Layout.minimumWidth: 40
        options: root.options
        value: root.value
        label: root.label
        onPicked: value => root.picked(value)
    }
}
