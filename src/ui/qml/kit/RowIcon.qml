import QtQuick
import Velmora

// The symbol at the start of a row, centred in a 20-wide column so that the texts after icons of
// different widths line up.
Item {
    id: root

    required property string symbol
    property color color: Theme.muted

    implicitWidth: 20
    implicitHeight: icon.implicitHeight
    baselineOffset: icon.baselineOffset

    Symbol {
        id: icon

        anchors.centerIn: parent
        name: root.symbol
        size: 14
        color: root.color
    }
}
