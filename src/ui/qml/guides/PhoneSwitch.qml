import QtQuick
import Velmora

// The phone's small switch, 24 by 14: a white knob at the leading end of a grey track when off, at
// the trailing end of a green one when on. Changed inside an animation transaction, the knob slides
// and the track's colour follows with that animation.
Item {
    id: root

    required property bool on

    implicitWidth: 24
    implicitHeight: 14
    Accessible.ignored: true

    Rectangle {
        id: track

        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: root.on ? PhoneColors.green : Theme.tertiary
        antialiasing: true

        Behavior on color {
            enabled: Motion.tx.animates

            TxColorAnimation {}
        }
    }

    // The knob in a box as high as the track, so it touches neither end.
    Item {
        objectName: "knob"
        x: root.on ? root.width - width : 0
        width: 14
        height: 14

        Behavior on x {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        SoftShadow {
            anchors.fill: knob
            anchors.margins: -spread
            radius: 6
            blur: 1
            offsetY: 0.5
            color: Qt.rgba(0, 0, 0, 0.15)
        }

        Rectangle {
            id: knob

            x: 1
            y: 1
            width: 12
            height: 12
            radius: 6
            color: Theme.onPrimary
            antialiasing: true
        }
    }
}
