import QtQuick
import QtQuick.Layouts

// A shot's page: its content in a column with a margin, sized to fit.
Item {
    id: root

    // The views shown, top to bottom.
    default property alias content: column.data
    property int spacing: 14
    // The column's width; 0: as wide as its widest view.
    property real pageWidth: 0

    implicitWidth: (root.pageWidth > 0 ? root.pageWidth : column.implicitWidth) + 40
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column

        x: 20
        y: 20
        width: root.pageWidth > 0 ? root.pageWidth : implicitWidth
        spacing: root.spacing
    }
}
