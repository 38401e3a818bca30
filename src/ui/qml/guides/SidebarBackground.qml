import QtQuick
import Velmora

// The card-coloured backdrop of a sidebar in a MiniWindow's content area: square at the top, and
// rounded at the bottom-leading corner with the window.
Item {
    clip: true

    Rectangle {
        y: -radius
        width: parent.width + radius
        height: parent.height + radius
        radius: 11
        color: Theme.card
        antialiasing: true
    }
}
