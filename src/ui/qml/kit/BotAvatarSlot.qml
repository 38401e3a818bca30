import QtQuick
import Velmora

// PLACEHOLDER for the bot service's avatar (BotAvatar, still being drawn): a plain tile of the
// avatar's size where it goes. Replace every use with BotAvatar { size: … } once it is on main.
Rectangle {
    id: root

    // The avatar's side.
    required property real size

    implicitWidth: root.size
    implicitHeight: root.size
    radius: root.size * 0.22
    gradient: Gradient {
        GradientStop {
            position: 0
            color: Tint.bot[0]
        }

        GradientStop {
            position: 1
            color: Tint.bot[1]
        }
    }
    Accessible.ignored: true
}
