import QtQuick
import QtQuick.Shapes

// The mouse pointer of the guides' pictures: a black arrow with a white rim and a faint shadow.
// Placed by the scenes' rule (its centre on the point, then 5 right and 8 down), its tip rests on
// the point, as the system's arrow symbol does.
Item {
    id: root

    implicitWidth: 14
    implicitHeight: 21
    Accessible.ignored: true

    // The arrow with its tip at (0, 0); `rim` widens it on every side.
    component Arrow: Shape {
        id: arrow

        property color color
        property real rim: 0

        antialiasing: true

        ShapePath {
            fillColor: arrow.color
            strokeColor: arrow.rim > 0 ? arrow.color : "transparent"
            strokeWidth: arrow.rim * 2
            joinStyle: ShapePath.MiterJoin
            miterLimit: 3
            startX: 0
            startY: 0

            PathLine {
                x: 0
                y: 15
            }

            PathLine {
                x: 3.6
                y: 11.7
            }

            PathLine {
                x: 6
                y: 17
            }

            PathLine {
                x: 8.5
                y: 15.9
            }

            PathLine {
                x: 6.2
                y: 10.8
            }

            PathLine {
                x: 10.8
                y: 10.8
            }

            PathLine {
                x: 0
                y: 0
            }
        }
    }

    Arrow {
        x: 2
        y: 3
        color: Qt.rgba(0, 0, 0, 0.25)
        rim: 1.8
    }

    Arrow {
        x: 2
        y: 2
        color: "white"
        rim: 1.5
    }

    Arrow {
        x: 2
        y: 2
        color: "black"
    }
}
