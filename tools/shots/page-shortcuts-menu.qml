// state: shortcuts-all
import QtQuick
import Velmora

// The "more" menu of a conversation Shortcut: change language, conversation (checked), revoke.
Gallery {
    pageWidth: 640
    implicitHeight: 470

    ShortcutsPage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: (page.list.itemAtIndex(1) as ShortcutRow).openMenu()
    }
}
