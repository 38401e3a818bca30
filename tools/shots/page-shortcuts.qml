// state: home
import QtQuick
import Velmora

// The Shortcuts page with a working Shortcut and one not used yet, and the offer of an entry
// Shortcut under them.
Gallery {
    pageWidth: 640

    ShortcutsPage {}
}
