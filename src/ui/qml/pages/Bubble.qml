import QtQuick
import QtQuick.Shapes

// A filled rounded rectangle whose four corners each have their own radius.
Shape {
    id: root

    required property color color
    property real topLeft: 0
    property real topRight: 0
    property real bottomRight: 0
    property real bottomLeft: 0

    antialiasing: true

    ShapePath {
        fillColor: root.color
        strokeWidth: -1
        startX: root.topLeft
        startY: 0

        PathLine {
            x: root.width - root.topRight
            y: 0
        }

        PathArc {
            x: root.width
            y: root.topRight
            radiusX: root.topRight
            radiusY: root.topRight
        }

        PathLine {
            x: root.width
            y: root.height - root.bottomRight
        }

        PathArc {
            x: root.width - root.bottomRight
            y: root.height
            radiusX: root.bottomRight
            radiusY: root.bottomRight
        }

        PathLine {
            x: root.bottomLeft
            y: root.height
        }

        PathArc {
            x: 0
            y: root.height - root.bottomLeft
            radiusX: root.bottomLeft
            radiusY: root.bottomLeft
        }

        PathLine {
            x: 0
            y: root.topLeft
        }

        PathArc {
            x: root.topLeft
            y: 0
            radiusX: root.topLeft
            radiusY: root.topLeft
        }
    }
}
