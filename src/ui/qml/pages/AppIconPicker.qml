pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The row of app-icon tiles: automatic, glow, black and white. The ring marks the stored choice;
// a click hands the tile's choice to the model, every time.
RowLayout {
    id: root

    spacing: 14
    Accessible.role: Accessible.Grouping
    Accessible.name: ModelView.tr.text("appIcon")

    AppIconTiles {
        id: tiles
    }

    Repeater {
        model: tiles.tiles

        AppIconChoice {
            required property var modelData

            Layout.alignment: Qt.AlignTop
            objectName: modelData.choice
            choice: modelData.choice
            name: ModelView.tr.text(modelData.caption)
            chosen: ModelView.prefs.icon === modelData.choice
            onClicked: ModelView.setAppIcon(choice)
        }
    }
}
