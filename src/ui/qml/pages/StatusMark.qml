import QtQuick
import Velmora

// A Shortcut's status as a small mark beside its name: a green dot while it works, an orange one
// when it needs an update, else a grey ring. Its text is the tooltip and the accessible name.
Item {
    id: root

    // The mark is a dot, not a ring.
    required property bool filled
    // The dot is orange rather than green.
    property bool warning: false
    // The status's text.
    required property string label

    implicitWidth: 14
    implicitHeight: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label

    Rectangle {
        anchors.centerIn: parent
        width: 8
        height: 8
        radius: 4
        color: !root.filled ? "transparent" : root.warning ? Theme.warning : Theme.success
        border.width: root.filled ? 0 : 1.5
        border.color: Theme.tertiary
    }

    HoverHandler {
        id: hover
    }

    HelpTip {
        parent: root
        text: root.label
        visible: hover.hovered
    }
}
