pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The model's toasts over the bottom of the page column: oldest at the top, newest at the bottom
// edge. A toast rises in from the bottom edge and fades, and sinks out fading (only fades under
// Reduce Motion); the others move with a spring. Toasts cannot be clicked: the model times them.
Item {
    id: root

    // The toasts, newest first.
    required property ToastListModel toasts

    readonly property motionCurve spring: Motion.spring(0.4, 0.82)
    // How far a toast travels in and out: from below the column's bottom edge.
    readonly property real travel: Motion.reduce ? 0 : 80

    ListView {
        id: list

        objectName: "toastList"

        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 22
        verticalLayoutDirection: ListView.BottomToTop
        spacing: 8
        interactive: false
        // Toasts take no clicks: the page under them keeps them.
        enabled: false
        model: root.toasts

        delegate: Item {
            id: slot

            required property string text
            required property string kind
            // How far below its place the toast is drawn while it comes or goes.
            property real shift: 0

            width: list.width
            implicitHeight: toast.implicitHeight

            ToastView {
                id: toast

                anchors.horizontalCenter: parent.horizontalCenter
                y: slot.shift
                width: implicitWidth
                height: implicitHeight
                maxWidth: Math.min(460, list.width)
                text: slot.text
                kind: slot.kind
            }
        }

        add: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: root.spring.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.spring.bezier
            }

            NumberAnimation {
                property: "shift"
                from: root.travel
                to: 0
                duration: root.spring.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.spring.bezier
            }
        }

        remove: Transition {
            NumberAnimation {
                property: "opacity"
                to: 0
                duration: root.spring.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.spring.bezier
            }

            NumberAnimation {
                property: "shift"
                to: root.travel
                duration: root.spring.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.spring.bezier
            }
        }

        displaced: Transition {
            NumberAnimation {
                properties: "y"
                duration: root.spring.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.spring.bezier
            }

            NumberAnimation {
                property: "opacity"
                to: 1
                duration: root.spring.duration
            }
        }
    }
}
