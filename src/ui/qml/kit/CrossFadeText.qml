import QtQuick
import Velmora

// A text whose changes cross-fade: a change made inside an animation transaction
// (Motion.withAnimation) fades the old text out and the new one in with the transaction's curve;
// any other change is instant. It is a Text, so it can be the label of an InlineInfo.
Text {
    id: root

    // The text's colour at rest (the fade works on its alpha).
    property color ink: Theme.foreground
    // 1 at rest; from 0 to 1 during a cross-fade.
    property real progress: 1
    // The text before the latest change.
    property string settled: ""

    color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, root.ink.a * root.progress)
    Component.onCompleted: root.settled = root.text
    onTextChanged: {
        if (Motion.tx.animates) {
            leaving.text = root.settled;
            fade.duration = Motion.tx.duration;
            fade.easing.bezierCurve = Motion.tx.bezier;
            fade.restart();
        } else {
            fade.stop();
            root.progress = 1;
        }
        root.settled = root.text;
    }

    NumberAnimation {
        id: fade

        target: root
        property: "progress"
        from: 0
        to: 1
        easing.type: Easing.BezierSpline
    }

    Text {
        id: leaving

        width: root.width
        visible: root.progress < 1
        textFormat: root.textFormat
        font: root.font
        wrapMode: root.wrapMode
        elide: root.elide
        maximumLineCount: root.maximumLineCount
        horizontalAlignment: root.horizontalAlignment
        color: Qt.rgba(root.ink.r, root.ink.g, root.ink.b, root.ink.a * (1 - root.progress))
        Accessible.ignored: true
    }
}
