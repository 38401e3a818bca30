import QtQuick
import QtQuick.Shapes

// A small indeterminate progress spinner: an arc turning once a second while running and shown.
Item {
    id: root

    property color color
    property bool running: true

    implicitWidth: 14
    implicitHeight: 14
    Accessible.role: Accessible.Animation

    Shape {
        id: arc

        anchors.fill: parent

        NumberAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }

        ShapePath {
            strokeColor: root.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: arc.width / 2 - 1.5
                radiusY: arc.height / 2 - 1.5
                startAngle: -90
                sweepAngle: 270
            }
        }
    }
}
