import QtQuick
import Velmora

// PLACEHOLDER for the Siri orb (SiriOrb, still being drawn): a still disc of the orb's size where
// it goes. Replace every use with SiriOrb { size: … } once it is on main.
Rectangle {
    id: root

    // The orb's diameter.
    required property real size

    implicitWidth: root.size
    implicitHeight: root.size
    radius: root.size / 2
    gradient: Gradient {
        GradientStop {
            position: 0
            color: Tint.shortcut[0]
        }

        GradientStop {
            position: 1
            color: Tint.account[1]
        }
    }
    Accessible.ignored: true
}
