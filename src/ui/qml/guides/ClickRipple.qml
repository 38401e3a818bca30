pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// A scene's click: a TapRipple in the accent colour centred on `at`, made when `shown` turns
// true, so that its pulses start then.
Item {
    id: root

    required property point at
    required property real size
    property int count: 1
    required property bool shown
    required property bool play
    // The ripple while shown.
    readonly property TapRipple ripple: made.count > 0 ? made.itemAt(0) as TapRipple : null

    x: root.at.x - root.size / 2
    y: root.at.y - root.size / 2
    width: root.size
    height: root.size

    Repeater {
        id: made

        model: root.shown ? 1 : 0

        delegate: TapRipple {
            size: root.size
            count: root.count
            play: root.play
        }
    }
}
