import QtQuick
import Velmora

// The Siri orb wherever the interface names Siri: its 24-second loop, or one still picture under
// Reduce Motion. Decoration only: hidden from accessibility, and clicks reach what lies behind.
Item {
    id: root

    // The sphere's diameter; the orb keeps the size it was first shown at.
    required property real size
    // The player, for tests: `looping` and `frame`.
    readonly property alias player: player

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    PointerProbe {
        id: probe

        anchors.fill: parent
    }

    OrbPlayer {
        id: player

        anchors.fill: parent
        size: root.size
        still: Motion.reduce
        shown: probe.windowVisible && root.visible
    }
}
