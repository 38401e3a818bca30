import QtQuick
import QtQuick.Layouts
import Velmora

// A full-width tinted notice: the tone's symbol, an optional title over the text (both wrap), and
// an optional accessory, usually a button, pushed to the trailing edge.
Rectangle {
    id: root

    required property string text
    // A BadgeStyle.
    required property int style
    // Shown over the text when not empty.
    property string title: ""
    // Views at the trailing edge; none adds nothing.
    default property alias accessory: accessoryBox.data

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 20
    Layout.fillWidth: true
    radius: 12
    color: tone.calloutFill

    ToneRules {
        id: tone

        style: root.style
    }

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Symbol {
            name: tone.calloutSymbol
            size: 14
            color: tone.calloutTone
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                visible: root.title !== ""
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.foreground
                wrapMode: Text.Wrap
            }

            Text {
                Layout.fillWidth: true
                text: root.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.foreground
                wrapMode: Text.Wrap
            }
        }

        Item {
            id: accessoryBox

            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
