// state: bots
import QtQuick
import Velmora

// Nothing issued yet: the empty state with its button to make a Shortcut.
Gallery {
    pageWidth: 640

    ShortcutsPage {
        implicitHeight: 420
    }
}
