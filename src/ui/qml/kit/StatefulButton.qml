pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The action button of a task that takes a while: a spinner and the busy title while busy, a
// checkmark and the done title when done, the failed title when failed. It keeps the width of
// its widest title, refuses clicks while busy, and eases every phase change over 0.2 s whatever
// Reduce Motion says. The phase belongs to the caller; a click only emits clicked().
ActionButton {
    id: root

    // The normal title, and the fallback of every phase without one of its own.
    required property string title
    // The titles of the phases; empty: the normal title.
    property string busyTitle: ""
    property string doneTitle: ""
    property string failedTitle: ""
    // A ButtonPhase, owned by the caller.
    property int phase: ButtonPhase.Idle
    // The least width of the label.
    property real minWidth: 0
    // The caller's own reason to refuse clicks.
    property bool disabled: false

    readonly property motionCurve ease: Motion.easeOut(0.2)

    text: rules.label
    enabled: rules.enabled
    Accessible.name: rules.label

    StatefulRules {
        id: rules

        title: root.title
        busyTitle: root.busyTitle
        doneTitle: root.doneTitle
        failedTitle: root.failedTitle
        phase: root.phase
        disabled: root.disabled
    }

    contentItem: Item {
        id: label

        // The widest title, measured by the hidden texts below.
        readonly property real widest: {
            let w = 0;
            for (let i = 0; i < reserve.count; ++i) {
                const item = reserve.itemAt(i);
                if (item)
                    w = Math.max(w, item.implicitWidth);
            }
            return w;
        }

        implicitWidth: Math.max(root.minWidth, label.widest, stack.implicitWidth)
        implicitHeight: stack.implicitHeight

        Behavior on implicitWidth {
            NumberAnimation {
                duration: root.ease.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.ease.bezier
            }
        }

        Repeater {
            id: reserve

            model: rules.titles

            Text {
                id: reserved

                required property string modelData

                visible: false
                text: reserved.modelData
                textFormat: Text.PlainText
                font: root.font
            }
        }

        RowLayout {
            id: stack

            anchors.centerIn: parent
            spacing: 0

            // The indicator with the 6 after it, shown and hidden in 0.2 s.
            Item {
                id: indicator

                readonly property bool shown: rules.spinner || rules.checkmark

                Layout.preferredWidth: indicator.shown ? 14 + 6 : 0
                implicitHeight: 14
                opacity: indicator.shown ? 1 : 0
                clip: true

                Behavior on Layout.preferredWidth {
                    NumberAnimation {
                        duration: root.ease.duration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: root.ease.bezier
                    }
                }

                Behavior on opacity {
                    NumberAnimation {
                        duration: root.ease.duration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: root.ease.bezier
                    }
                }

                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: rules.spinner
                    running: rules.spinner
                    color: root.ink
                }

                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    x: (14 - width) / 2
                    visible: rules.checkmark
                    name: "checkmark"
                    size: 13
                    color: root.ink
                }
            }

            Text {
                text: rules.label
                textFormat: Text.PlainText
                font: root.font
                color: root.ink
            }
        }
    }
}
