import QtQuick
import Velmora

// A small label naming what a gallery shows next (not part of the interface).
Text {
    textFormat: Text.PlainText
    font.pixelSize: 10
    font.family: "DejaVu Sans Mono"
    color: Theme.muted
}
