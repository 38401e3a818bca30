import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// A card-shaped button offering one way to deliver a Shortcut: a tinted round icon (a spinner
// while busy), a title and a note, on a card that lightens under the pointer. A disabled card is
// drawn at half opacity and takes no clicks; a busy one still does.
T.AbstractButton {
    id: root

    // The icon's symbol name.
    required property string symbol
    // The icon's colour; its circle is the same at 0.14.
    required property color tint
    required property string title
    required property string note
    property bool busy: false

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 32
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: root.enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.description: root.note
    Accessible.onPressAction: root.clicked()

    background: Rectangle {
        radius: 12
        color: Theme.card

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.hovered && root.enabled ? Theme.hover : "transparent"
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

    contentItem: Item {
        ColumnLayout {
            id: content

            x: 12
            y: 16
            width: parent.width - 24
            spacing: 8

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, root.tint.a * 0.14)

                Spinner {
                    anchors.centerIn: parent
                    visible: root.busy
                    running: root.busy
                    color: root.tint
                }

                Symbol {
                    anchors.centerIn: parent
                    visible: !root.busy
                    name: root.symbol
                    size: 19
                    color: root.tint
                }
            }

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.foreground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Text {
                Layout.fillWidth: true
                text: root.note
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
