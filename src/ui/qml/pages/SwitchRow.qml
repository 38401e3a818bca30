import QtQuick
import QtQuick.Layouts
import Velmora

// One on/off setting as a row: its symbol, its title with an information button, and a small
// switch at the trailing edge. It keeps no state: the switch shows `on`, and a flip only asks
// for the change with `toggled`; the row moves once the caller passes the new value.
Row {
    id: root

    // The setting's name; also the switch's accessible name.
    required property string title
    // The explanation in the information popover.
    required property string note
    // The row's symbol name.
    required property string symbol
    // The current value.
    required property bool on
    // A link under the note in the popover; none when the title is empty.
    property string linkTitle: ""
    property url linkUrl

    // The user flipped the switch to `on`.
    signal toggled(bool on)

    RowIcon {
        symbol: root.symbol
        color: Theme.muted
    }

    InlineInfo {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        label: Text {
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
            wrapMode: Text.Wrap
        }
        info: InfoButton {
            label: root.title
            text: root.note
            linkTitle: root.linkTitle
            linkUrl: root.linkUrl
        }
    }

    Toggle {
        objectName: "switch"
        Layout.leftMargin: 12
        text: root.title
        checked: root.on
        onToggled: {
            root.toggled(checked);
            checked = Qt.binding(() => root.on);
        }
    }
}
