import QtQuick
import Velmora

// The pulsing ring around what the user of a guide has to click: put it in the ringed item. Its
// outer edge lies 3.5 outside the item; it swings between 0.45 and full opacity every 1.8 s while
// `play`, and stands still at full opacity when not (or once `play` turns false).
Item {
    id: root

    // The corner radius of the ringed item.
    required property real itemRadius
    required property bool play
    // The ring's opacity while it pulses.
    property real level: 0.45

    anchors.fill: parent
    anchors.margins: -3.5
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: root.itemRadius + 3
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
        opacity: root.play ? root.level : 1
        antialiasing: true
    }

    SequentialAnimation {
        objectName: "pulse"
        loops: Animation.Infinite
        running: root.play && root.visible

        NumberAnimation {
            target: root
            property: "level"
            to: 1
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut(0.9).bezier
        }

        NumberAnimation {
            target: root
            property: "level"
            to: 0.45
            duration: 900
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Motion.easeInOut(0.9).bezier
        }
    }
}
