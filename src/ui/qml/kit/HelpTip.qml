import QtQuick
import QtQuick.Templates as T
import Velmora

// A control's help text, shown under it after a short rest of the pointer:
// HelpTip { parent: control; text: …; visible: control.hovered }.
T.ToolTip {
    id: root

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 4 : 0
    delay: 700
    margins: 6
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 8
    font.pixelSize: 12
    implicitWidth: Math.min(320, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: Theme.foreground
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: Theme.popover
        border.width: 1
        border.color: Theme.controlBorder
        radius: 4
    }
}
