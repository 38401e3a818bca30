// state: bots
import QtQuick
import Velmora

// The Shortcut page for one of two bots, its first preview shown.
Gallery {
    pageWidth: 560

    ShortcutStep {}
}
