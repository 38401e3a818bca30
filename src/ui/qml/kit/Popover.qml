import QtQuick
import QtQuick.Templates as T
import Velmora

// The kit's popover: a card 280 wide with 14 of padding, opened under the control it belongs to
// (its parent) and closed by a press outside that control or by Escape.
T.Popup {
    id: root

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 4 : 0
    margins: 8
    padding: 14
    contentWidth: 280
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
    focus: true

    background: Item {
        SoftShadow {
            anchors.fill: card
            anchors.margins: -spread
            radius: card.radius
            blur: 12
            offsetY: 4
            color: Qt.rgba(0, 0, 0, 0.18)
        }

        Rectangle {
            id: card

            anchors.fill: parent
            radius: 10
            color: Theme.popover
            border.width: 1
            border.color: Theme.controlBorder
        }
    }
}
