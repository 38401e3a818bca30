import QtQuick
import QtQuick.Layouts
import Velmora

// What a list shows when it has nothing: a large muted symbol, a title, an optional note and
// optional actions, centred.
Item {
    id: root

    required property string title
    required property string symbol
    // The line under the title; none when empty.
    property string note: ""
    // Buttons under the note; none adds nothing.
    default property alias actions: actionRow.data

    implicitWidth: Math.min(column.implicitWidth, 420)
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width, 420)
        spacing: 8

        Symbol {
            Layout.alignment: Qt.AlignHCenter
            name: root.symbol
            size: 40
            color: Theme.muted
        }

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            color: Theme.foreground
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            visible: root.note !== ""
            text: root.note
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        RowLayout {
            id: actionRow

            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            visible: children.length > 0
            spacing: 8
        }
    }
}
