import QtQuick
import QtQuick.Templates as T
import Velmora

// A round, borderless 28-point button showing one symbol: muted, in the foreground colour on a
// faint circle under the pointer (red when destructive), its help as tooltip and accessible name.
T.AbstractButton {
    id: root

    required property string symbol
    // The tooltip and the accessible name.
    required property string help
    // Under the pointer the symbol turns red instead of the foreground colour.
    property bool destructiveHover: false

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.help
    Accessible.onPressAction: root.clicked()

    background: Rectangle {
        radius: width / 2
        color: root.hovered ? Theme.hover : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusRing
    }

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: 13
            color: !root.hovered ? Theme.muted : root.destructiveHover ? Theme.destructive : Theme.foreground
        }
    }

    HelpTip {
        parent: root
        text: root.help
        visible: root.hovered && root.help !== ""
    }
}
