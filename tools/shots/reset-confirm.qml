import QtQuick
import Velmora

// The reset confirmation over the settings page's last row, its box clear as it always starts.
Gallery {
    pageWidth: 520

    ResetRow {
        id: row
    }

    Item {
        implicitWidth: 1
        implicitHeight: 300
    }

    Timer {
        running: true
        interval: 0
        onTriggered: row.presenter.confirm()
    }
}
