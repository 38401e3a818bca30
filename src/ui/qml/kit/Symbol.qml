import QtQuick
import Velmora

// A system symbol drawn by name from the icon font, in a square of the symbol's size. A name the
// table lacks draws a framed question mark, so it shows in a screenshot.
Item {
    id: root

    // The symbol's name, e.g. "info.circle".
    required property string name
    // The font size the symbol is drawn at.
    property real size: 13
    property color color: Theme.foreground

    readonly property string glyph: Symbols.glyph(root.name)

    implicitWidth: Symbols.pixelSize(root.size)
    implicitHeight: Symbols.pixelSize(root.size)
    // Aligned on a text's baseline, the symbol's middle sits at the middle of that text's capitals.
    baselineOffset: height / 2 + 0.36 * root.size
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        visible: root.glyph !== ""
        text: root.glyph
        textFormat: Text.PlainText
        font.family: Symbols.family
        font.pixelSize: Symbols.pixelSize(root.size)
        color: root.color
    }

    Rectangle {
        anchors.centerIn: parent
        visible: root.glyph === ""
        width: root.size
        height: root.size
        color: "transparent"
        border.width: 1
        border.color: root.color
        radius: 2

        Text {
            anchors.centerIn: parent
            text: "?"
            textFormat: Text.PlainText
            font.pixelSize: root.size * 0.8
            font.bold: true
            color: root.color
        }
    }
}
