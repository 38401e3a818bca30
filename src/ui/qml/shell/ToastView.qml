import QtQuick
import Velmora

// One toast: a capsule with the kind's symbol and the text, wrapping within `maxWidth` and never
// cut short, over a soft shadow.
Item {
    id: root

    // The text, shown as it is.
    required property string text
    // "success", "error" or "info".
    required property string kind
    // The widest the capsule may be.
    property real maxWidth: 460

    readonly property string symbol: root.kind === "error" ? "exclamationmark.circle.fill"
                                                           : root.kind === "info" ? "info.circle.fill"
                                                                                  : "checkmark.circle.fill"
    readonly property color tint: root.kind === "error" ? Theme.destructive
                                                        : root.kind === "info" ? Theme.primary : Theme.success

    implicitWidth: label.x + label.width + 16
    implicitHeight: label.height + 20
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    SoftShadow {
        anchors.fill: capsule
        anchors.margins: -spread
        radius: capsule.radius
        blur: 12
        offsetY: 4
        color: Qt.rgba(0, 0, 0, 0.12)
    }

    Rectangle {
        id: capsule

        anchors.fill: parent
        radius: Math.min(height / 2, 22)
        color: Theme.popover
        border.width: 1
        border.color: Theme.controlBorder
    }

    Symbol {
        id: mark

        objectName: "symbol"

        x: 16
        y: (root.height - height) / 2
        name: root.symbol
        size: 14
        color: root.tint
    }

    // The text's width is worked out here rather than by a layout, so its wrapped height is known
    // as soon as the toast is made and the stack places it right away.
    Text {
        id: label

        objectName: "text"

        x: mark.x + mark.width + 8
        y: 10
        width: Math.min(label.implicitWidth, root.maxWidth - 32 - mark.width - 8)
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.foreground
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
