import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// An item of a toolbar menu: a check mark column, then the text; highlighted under the pointer.
T.MenuItem {
    id: root

    // The item is the current choice: its check mark shows.
    property bool chosen: false

    implicitWidth: Math.max(150, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 4
    bottomPadding: 4
    leftPadding: 8
    rightPadding: 14
    font.pixelSize: 13
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.chosen
    Accessible.name: root.text

    contentItem: RowLayout {
        spacing: 4

        Item {
            implicitWidth: 16
            implicitHeight: 16

            Symbol {
                objectName: "checkmark"

                anchors.centerIn: parent
                visible: root.chosen
                name: "checkmark"
                size: 12
                color: label.color
            }
        }

        Text {
            id: label

            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.highlighted ? Theme.onPrimary : Theme.foreground
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    background: Rectangle {
        radius: 4
        color: root.highlighted ? Theme.primary : "transparent"
    }
}
