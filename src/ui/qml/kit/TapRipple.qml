import QtQuick
import Velmora

// Where a pretend click or tap lands in a guide scene: a disc with a ring that grows from half to
// one and a half times `size` while it fades, `count` times, the first after `delay` seconds and
// then every 0.55 s. With `play` false it is invisible and still. It takes no input, and a pulse
// under way when it is hidden stops there: it does not start again.
Item {
    id: root

    property color color: Theme.primary
    // The diameter at scale 1.
    required property real size
    // Seconds before the first pulse.
    property real delay: 0
    property int count: 1
    required property bool play
    // 0 at the start of a pulse (small, most opaque), 1 at its end (large, transparent).
    property real phase: 0

    readonly property bool live: root.play && root.visible
    property bool started: false

    width: root.size
    height: root.size
    scale: root.phase + 0.5
    opacity: root.play ? 1 : 0
    Accessible.ignored: true

    function run() {
        if (root.live && !root.started && root.count > 0) {
            root.started = true;
            pulses.start();
        } else if (!root.live && pulses.running) {
            pulses.stop();
            root.phase = 1;
        }
    }

    onLiveChanged: root.run()
    // Expanded and transparent until the first pulse.
    Component.onCompleted: {
        if (root.play)
            root.phase = 1;
        root.run();
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.color
        opacity: (1 - root.phase) * 0.35
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: root.color
        opacity: (1 - root.phase) * 0.9
    }

    SequentialAnimation {
        id: pulses

        PauseAnimation {
            duration: Math.max(0, root.delay * 1000)
        }

        SequentialAnimation {
            loops: Math.max(1, root.count)

            PropertyAction {
                target: root
                property: "phase"
                value: 0
            }

            NumberAnimation {
                target: root
                property: "phase"
                to: 1
                duration: 500
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Motion.easeOut(0.5).bezier
            }

            // The next pulse starts 0.55 s after this one.
            PauseAnimation {
                duration: 50
            }
        }
    }
}
