import QtQuick
import QtQuick.Layouts
import Velmora

// A file or app in a guide's picture of a folder: its icon in a 46-point square over its name,
// the name white on the accent colour when selected.
ColumnLayout {
    id: root

    // The name shown under the icon (a fixed file name, or a text already translated).
    required property string name
    property bool selected: false
    // The icon, centred in its square.
    default property alias icon: iconBox.data

    spacing: 4

    Item {
        id: iconBox

        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 46
        implicitHeight: 46
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: label.implicitWidth + 10
        implicitHeight: label.implicitHeight + 2
        radius: height / 2
        color: root.selected ? Theme.primary : "transparent"
        antialiasing: true

        Text {
            id: label

            objectName: "label"
            anchors.centerIn: parent
            text: root.name
            textFormat: Text.PlainText
            font.pixelSize: 9
            font.weight: Font.Medium
            color: root.selected ? Theme.onPrimary : Theme.foreground
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
