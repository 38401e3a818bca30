import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// One tile of the app-icon picker: the icon in its style (the automatic one half white, half
// black) under a selection ring, and its caption. The ring is the accent colour on the chosen
// tile, a faint one under the pointer on another, else none.
T.AbstractButton {
    id: root

    // The choice's raw name: "automatic", "glow", "black" or "white".
    required property string choice
    // The caption, already looked up.
    required property string name
    required property bool chosen

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.name
    Accessible.selected: root.chosen
    Accessible.onPressAction: root.clicked()

    contentItem: ColumnLayout {
        id: column

        spacing: 5

        Item {
            id: thumbnail

            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 48.625
            implicitHeight: 48.625

            IconArt {
                anchors.centerIn: parent
                size: 48
                style: root.choice === "automatic" ? "black" : root.choice
            }

            // The automatic tile: the white icon over the black one, cut to its left half.
            Item {
                visible: root.choice === "automatic"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width / 2
                clip: true

                IconArt {
                    x: (thumbnail.width - width) / 2
                    y: (parent.height - height) / 2
                    size: 48
                    style: "white"
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: 13.6404125
                color: "transparent"
                border.width: 3
                border.color: root.chosen ? Theme.primary
                                          : root.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g,
                                                                   Theme.foreground.b, 0.18)
                                                         : "transparent"
            }
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.name
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: root.chosen ? Theme.foreground : Theme.muted
        }
    }
}
