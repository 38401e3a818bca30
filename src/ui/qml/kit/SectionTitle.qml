import QtQuick
import QtQuick.Layouts
import Velmora

// The small heading over a group box, 12 in from the sides like the rows below it, with an
// optional accessory (an info button) on its baseline.
Item {
    id: root

    // The heading, already translated.
    required property string text
    // An InfoButton or nothing.
    default property Item accessory: null

    implicitWidth: pair.implicitWidth + 24
    implicitHeight: pair.implicitHeight
    Layout.fillWidth: true

    InlineInfo {
        id: pair

        x: 12
        width: Math.min(implicitWidth, root.width - 24)
        info: root.accessory
        label: Text {
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.foreground
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
