import QtQuick
import QtQuick.Templates as T
import Velmora

// The kit's switch at the small size: a capsule track, tinted while on, with a white knob that
// slides across. Its label is not shown: `text` names it for assistive technology. A click flips
// `checked`; a caller that shows a model's value puts its binding back in onToggled.
T.Switch {
    id: root

    // The track's colour while on.
    property color tint: Theme.primary

    implicitWidth: 32
    implicitHeight: 18
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onPressAction: {
        root.toggle();
        root.toggled();
    }

    indicator: Rectangle {
        implicitWidth: 32
        implicitHeight: 18
        radius: 9
        color: root.checked ? root.tint : Theme.fill
        border.width: root.checked ? 0 : 1
        border.color: Theme.controlBorder

        Rectangle {
            x: root.checked ? parent.width - width - 2 : 2
            y: 2
            width: 14
            height: 14
            radius: 7
            color: Theme.onPrimary
            border.width: 1
            border.color: Theme.controlBorder

            Behavior on x {
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.OutCubic
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: root.visualFocus
        }
    }

    contentItem: Item {}
}
