import QtQuick
import Velmora

// The application's mark, alive: its eyes follow the pointer when it is near, blink every few
// seconds and now and then glance aside. Under Reduce Motion or in a window that cannot be seen it
// rests with open eyes looking ahead and schedules nothing. Hidden from assistive technology.
Item {
    id: root

    // The mark's side in points.
    property real size: 28
    // The mark's style: "glow", "black" or "white" (the user's icon choice, resolved).
    required property string style

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    PointerProbe {
        id: probe

        objectName: "probe"
        anchors.fill: parent
        trackPointer: true
        onPointer: (present, offset) => life.pointer(present, offset)
    }

    LiveMarkState {
        id: life

        objectName: "life"
        size: root.size
        reduce: Motion.reduce
        windowVisible: probe.windowVisible
    }

    MarkDrawing {
        anchors.centerIn: parent
        size: root.size
        style: root.style
        gazeX: life.gaze.x
        gazeY: life.gaze.y
        blink: life.openness
    }
}
