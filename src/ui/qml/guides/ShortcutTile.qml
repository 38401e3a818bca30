import QtQuick
import Velmora

// A Shortcut's icon on the phone: a white waveform on the Shortcut gradient in a rounded square of
// `size`, every measure in proportion to it.
Rectangle {
    id: root

    // The side of the square.
    required property real size

    implicitWidth: root.size
    implicitHeight: root.size
    width: root.size
    height: root.size
    radius: 0.24 * root.size
    antialiasing: true
    Accessible.ignored: true
    gradient: Gradient {
        GradientStop {
            position: 0
            color: Tint.shortcut[0]
        }

        GradientStop {
            position: 1
            color: Tint.shortcut[1]
        }
    }

    Symbol {
        objectName: "glyph"
        anchors.centerIn: parent
        name: "waveform"
        size: 0.42 * root.size
        color: Theme.onPrimary
    }
}
