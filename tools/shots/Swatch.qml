import QtQuick
import QtQuick.Layouts
import Velmora

// One named colour: a chip over the window background and a card, and its name.
RowLayout {
    id: root

    required property string label
    required property color swatch

    spacing: 8

    Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        radius: 6
        color: root.swatch
        border.width: 1
        border.color: Theme.border
    }

    Caption {
        Layout.preferredWidth: 96
        text: root.label
    }
}
