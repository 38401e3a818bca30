// state: shortcuts-all
import QtQuick
import Velmora

// The entry Shortcut's bots in the sheet: both bots chosen and numbered in the list's order.
Gallery {
    pageWidth: 640
    implicitHeight: 560

    ShortcutsPage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: (page.list.itemAtIndex(3) as ShortcutRow).editing = true
    }
}
