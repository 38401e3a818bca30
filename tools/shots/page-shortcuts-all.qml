// state: shortcuts-all
import QtQuick
import Velmora

// Every kind of row: working, built for an earlier address (its install button prominent), a lab
// Shortcut for German, an entry Shortcut for several bots, one not used yet; no entry offer.
Gallery {
    pageWidth: 640

    ShortcutsPage {}
}
