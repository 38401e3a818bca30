import QtQuick
import QtQuick.Shapes
import Velmora

// Rounds the corners of what lies under it by painting the corners outside `radius` in `color`
// (the colour around it): the software renderer clips to rectangles only.
Shape {
    id: root

    property real radius: 16
    property color color: Theme.window

    antialiasing: true
    Accessible.ignored: true

    ShapePath {
        strokeWidth: -1
        fillColor: root.color

        startX: 0
        startY: 0

        PathLine {
            x: root.radius
            y: 0
        }

        PathArc {
            x: 0
            y: root.radius
            radiusX: root.radius
            radiusY: root.radius
            direction: PathArc.Counterclockwise
        }

        PathMove {
            x: root.width
            y: 0
        }

        PathLine {
            x: root.width
            y: root.radius
        }

        PathArc {
            x: root.width - root.radius
            y: 0
            radiusX: root.radius
            radiusY: root.radius
            direction: PathArc.Counterclockwise
        }

        PathMove {
            x: root.width
            y: root.height
        }

        PathLine {
            x: root.width - root.radius
            y: root.height
        }

        PathArc {
            x: root.width
            y: root.height - root.radius
            radiusX: root.radius
            radiusY: root.radius
            direction: PathArc.Counterclockwise
        }

        PathMove {
            x: 0
            y: root.height
        }

        PathLine {
            x: 0
            y: root.height - root.radius
        }

        PathArc {
            x: root.radius
            y: root.height
            radiusX: root.radius
            radiusY: root.radius
            direction: PathArc.Counterclockwise
        }
    }
}
