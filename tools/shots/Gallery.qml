import QtQuick
import QtQuick.Layouts

// A shot's page: its content in a column with a margin, sized to fit.
Item {
    id: root

    // The views shown, top to bottom.
    default property alias content: column.data
    property int spacing: 14

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    ColumnLayout {
        id: column

        x: 20
        y: 20
        spacing: root.spacing
    }
}
