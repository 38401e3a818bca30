import QtQuick
import Velmora

// TxAnimation for colours: Behavior on color { enabled: Motion.tx.animates; TxColorAnimation {} }.
ColorAnimation {
    duration: Motion.tx.duration
    easing.type: Motion.tx.animates ? Easing.BezierSpline : Easing.Linear
    easing.bezierCurve: Motion.tx.bezier
}
