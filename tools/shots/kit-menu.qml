import QtQuick
import Velmora

// The more menu, open, with an item, a divider and a destructive item.
Gallery {
    implicitWidth: 260
    implicitHeight: 170

    // Opens the menu once the shot is in its window.
    Timer {
        running: true
        interval: 0
        onTriggered: more.openMenu()
    }

    MoreMenu {
        id: more

        help: ModelView.tr.text("more")

        MenuEntry {
            text: ModelView.tr.text("showInFinder")
        }

        MenuEntry {
            text: ModelView.tr.text("editBots")
        }

        MenuRule {}

        MenuEntry {
            text: ModelView.tr.text("revoke")
            destructive: true
        }
    }
}
