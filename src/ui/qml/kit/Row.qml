import QtQuick
import QtQuick.Layouts

// One line of a group box: its content side by side, 10 apart, 12 in from the sides and 8 from
// top and bottom, at least 40 high, centred vertically.
Item {
    id: root

    // The row's content, leading first.
    default property alias content: line.data

    implicitWidth: line.implicitWidth + 24
    implicitHeight: Math.max(40, line.implicitHeight + 16)
    Layout.fillWidth: true

    RowLayout {
        id: line

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
    }
}
