import QtQuick
import QtQuick.Templates as T
import Velmora

// A modal card over the window's middle, the window dimmed behind it: the frame of alerts and
// of small forms. It shows while the caller's `shown` is true; Escape closes it, which the caller
// hears as `dismissed`. Its content is the popup's contentItem.
T.Popup {
    id: root

    // Whether the sheet shows; owned by the caller.
    required property bool shown

    // Escape closed the sheet: the caller drops what it was showing it for.
    signal dismissed

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    margins: 12
    padding: 22
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    Component.onCompleted: if (root.shown) root.open()
    onShownChanged: root.shown ? root.open() : root.close()
    onClosed: if (root.shown) root.dismissed()

    T.Overlay.modal: Rectangle {
        color: Theme.dim
    }

    background: Item {
        SoftShadow {
            anchors.fill: card
            anchors.margins: -spread
            radius: card.radius
            blur: 20
            offsetY: 8
            color: Qt.rgba(0, 0, 0, 0.25)
        }

        Rectangle {
            id: card

            anchors.fill: parent
            radius: 12
            color: Theme.popover
            border.width: 1
            border.color: Theme.controlBorder
        }
    }
}
