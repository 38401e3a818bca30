import QtQuick
import QtQuick.Templates as T
import Velmora

// A page's action button at the large size: bordered, or filled with the accent colour when
// prominent (with red instead when it is also destructive; destructive alone changes nothing), or
// borderless when flat (its text alone, shaded while pressed).
T.Button {
    id: root

    // The page's primary action.
    property bool prominent: false
    // Destroys something; only a prominent button shows it.
    property bool destructive: false

    readonly property color face: root.flat ? "transparent"
                                            : !root.prominent ? Theme.control
                                                              : root.destructive ? Theme.destructive : Theme.primary
    readonly property color ink: root.prominent ? Theme.onPrimary : Theme.foreground

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    topPadding: 6
    bottomPadding: 6
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: 13
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: root.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 28
        radius: 6
        color: root.face
        border.width: root.prominent || root.flat ? 0 : 1
        border.color: Theme.controlBorder

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.active
            visible: root.down
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: root.visualFocus
        }
    }
}
