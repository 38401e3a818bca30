// state: home
import QtQuick
import Velmora

// The confirmation before a Shortcut is revoked.
Gallery {
    pageWidth: 640
    implicitHeight: 360

    ShortcutsPage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: (page.list.itemAtIndex(0) as ShortcutRow).confirmRevoke = true
    }
}
