import QtQuick
import QtQuick.Layouts
import Velmora

// The opening of a setup step: a tinted symbol tile that springs into place when the header
// appears, the step's title under it, and an optional accessory under the title.
Item {
    id: root

    // The tile's symbol, e.g. "link".
    required property string symbol
    // The tile's gradient, top colour first: one of the Tint gradients.
    required property list<color> tint
    // The step's title, already translated.
    required property string title
    // Views under the title; none adds nothing.
    default property alias accessory: accessoryBox.data

    // Whether the entrance has run in this header's lifetime.
    property bool shown: false

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    Component.onCompleted: Motion.withAnimation(Motion.spring(0.5, 0.7), function () {
        root.shown = true;
    })

    ColumnLayout {
        id: column

        width: root.width
        spacing: 12

        Item {
            id: tile

            objectName: "tile"

            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 58
            implicitHeight: 58
            scale: root.shown || Motion.reduce ? 1 : 0.6
            opacity: root.shown || Motion.reduce ? 1 : 0
            Accessible.ignored: true

            Behavior on scale {
                enabled: Motion.tx.animates

                TxAnimation {}
            }

            Behavior on opacity {
                enabled: Motion.tx.animates

                TxAnimation {}
            }

            SoftShadow {
                anchors.fill: face
                anchors.margins: -spread
                radius: 14
                blur: 6
                offsetY: 3
                color: Qt.rgba(0, 0, 0, 0.14)
            }

            Rectangle {
                id: face

                anchors.fill: parent
                radius: 14
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: root.tint[0]
                    }

                    GradientStop {
                        position: 1
                        color: root.tint[1]
                    }
                }
            }

            Symbol {
                anchors.centerIn: parent
                name: root.symbol
                size: 25
                color: Theme.onPrimary
            }
        }

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 24
            font.bold: true
            color: Theme.foreground
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Item {
            id: accessoryBox

            Layout.alignment: Qt.AlignHCenter
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
