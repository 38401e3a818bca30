import QtQuick
import Velmora

// The animation of a Behavior that follows the open animation transaction (Motion.withAnimation):
// Behavior on x { enabled: Motion.tx.animates; TxAnimation {} }. Outside a transaction the
// Behavior is off and the change is instant.
NumberAnimation {
    duration: Motion.tx.duration
    easing.type: Motion.tx.animates ? Easing.BezierSpline : Easing.Linear
    easing.bezierCurve: Motion.tx.bezier
}
