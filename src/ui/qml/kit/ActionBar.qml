import QtQuick
import QtQuick.Layouts

// The row of a card's or a page's action buttons: the full width offered, the buttons 8 apart at
// the trailing edge in their own order.
Item {
    id: root

    // The buttons, leading first.
    default property alias content: row.data

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Layout.fillWidth: true

    RowLayout {
        id: row

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
