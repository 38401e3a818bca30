import QtQuick
import QtQuick.Templates as T
import Velmora

// A small symbol button (16 by 22) whose click opens a kit Popover under it with `content`; a
// second click, a press elsewhere or Escape closes it. The symbol darkens while hovered or open.
Item {
    id: root

    // The symbol's name.
    required property string symbol
    // The tooltip and the accessible name.
    required property string label
    // Whether the popover shows.
    property bool open: false
    // What the popover shows, `popoverWidth` wide.
    property alias content: popover.contentItem
    // The width of the popover's content (the kit Popover's own unless set).
    property alias popoverWidth: popover.contentWidth

    implicitWidth: 16
    implicitHeight: 22
    baselineOffset: height / 2 + 0.36 * 13
    onOpenChanged: root.open ? popover.open() : popover.close()

    T.AbstractButton {
        id: button

        objectName: "button"
        anchors.fill: parent
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.label
        Accessible.onPressAction: root.open = !root.open
        onClicked: root.open = !root.open

        contentItem: Symbol {
            objectName: "glyph"
            name: root.symbol
            size: 13
            color: button.hovered || root.open ? Theme.foreground : Theme.muted
        }
    }

    HelpTip {
        parent: button
        text: root.label
        visible: button.hovered && !root.open && root.label !== ""
    }

    Popover {
        id: popover

        objectName: "popover"

        parent: button
        onClosed: root.open = false
    }
}
