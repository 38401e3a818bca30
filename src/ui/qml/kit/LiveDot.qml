import QtQuick
import Velmora

// The small round status light, 7 by 7: green and gently breathing while live, red when failed,
// orange otherwise. The breath rests under Reduce Motion and while the window cannot be seen, and
// a change of its inputs never restarts a running breath. Takes no clicks; hidden from assistive
// technology.
Item {
    id: root

    // What the dot reports is live.
    property bool live: false
    // It failed; only counts while not live.
    property bool failed: false
    // The dot breathes now.
    readonly property bool pulsing: rules.pulse

    implicitWidth: 7
    implicitHeight: 7
    Accessible.ignored: true

    PointerProbe {
        id: probe

        anchors.fill: parent
    }

    LiveDotRules {
        id: rules

        live: root.live
        failed: root.failed
        reduce: Motion.reduce
        windowVisible: probe.windowVisible
    }

    Rectangle {
        id: dot

        objectName: "dot"
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        radius: width / 2
        color: rules.color
    }

    // One breath each way in 1.6 s, over and over; stopped, the dot is whole again at once.
    SequentialAnimation {
        id: breath

        readonly property motionCurve curve: Motion.easeInOut(1.6)

        running: rules.pulse
        loops: Animation.Infinite
        onRunningChanged: {
            if (!breath.running) {
                dot.opacity = 1;
                dot.scale = 1;
            }
        }

        ParallelAnimation {
            NumberAnimation {
                target: dot
                property: "opacity"
                from: 1
                to: 0.45
                duration: breath.curve.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: breath.curve.bezier
            }

            NumberAnimation {
                target: dot
                property: "scale"
                from: 1
                to: 0.8
                duration: breath.curve.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: breath.curve.bezier
            }
        }

        ParallelAnimation {
            NumberAnimation {
                target: dot
                property: "opacity"
                to: 1
                duration: breath.curve.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: breath.curve.bezier
            }

            NumberAnimation {
                target: dot
                property: "scale"
                to: 1
                duration: breath.curve.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: breath.curve.bezier
            }
        }
    }
}
