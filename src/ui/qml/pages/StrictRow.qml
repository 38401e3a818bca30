import QtQuick
import QtQuick.Layouts
import Velmora

// The strict echo choice of a bot being added: the shield, the explanation, the "recommended"
// badge and a small switch. It keeps no state: the switch shows `on`, a flip asks with `toggled`.
Row {
    id: root

    // Whether strict echo is on for the bot being added.
    required property bool on

    // The user flipped the switch to `on`.
    signal toggled(bool on)

    RowIcon {
        symbol: "checkmark.shield.fill"
        color: Theme.success
    }

    Text {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        text: ModelView.tr.text("strict")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.foreground
        wrapMode: Text.Wrap
    }

    Badge {
        Layout.leftMargin: 8
        text: ModelView.tr.text("recommended")
        style: BadgeStyle.Success
    }

    Toggle {
        objectName: "strictSwitch"
        text: ModelView.tr.text("strict")
        tint: Theme.success
        checked: root.on
        onToggled: {
            root.toggled(checked);
            checked = Qt.binding(() => root.on);
        }
    }
}
