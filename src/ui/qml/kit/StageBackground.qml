import QtQuick
import QtQuick.Shapes
import Velmora

// The guide stage's backdrop: the card colour with a faint accent wash from the top-leading
// corner to the bottom-trailing one.
Rectangle {
    id: root

    color: Theme.card

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: root.width
                y2: root.height

                GradientStop {
                    position: 0
                    color: GuideColors.washFrom
                }

                GradientStop {
                    position: 1
                    color: GuideColors.washTo
                }
            }

            startX: 0
            startY: 0

            PathLine {
                x: root.width
                y: 0
            }

            PathLine {
                x: root.width
                y: root.height
            }

            PathLine {
                x: 0
                y: root.height
            }
        }
    }
}
