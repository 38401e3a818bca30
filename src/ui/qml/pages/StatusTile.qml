import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// One card of the home page's status tiles: a tinted symbol, the status mark, the title, the
// value (wrapping) and, when something needs doing, the fix. With `clickable` the whole card is a
// button drawn with a chevron and shaded under the pointer and while pressed; without, a plain card
// read as one text. Content sits at the top when the row makes the card taller.
T.AbstractButton {
    id: root

    // The symbol in the tinted square.
    required property string symbol
    required property color tint
    required property string title
    required property tileValue tile
    // The place a click leads to, told as the hint when the tile names no fix.
    required property string destination
    property bool clickable: false

    padding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    enabled: root.clickable
    hoverEnabled: root.clickable
    focusPolicy: root.clickable ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: root.clickable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.title + ": " + root.tile.value
    Accessible.description: !root.clickable ? "" : root.tile.fix !== "" ? root.tile.fix : root.destination
    Accessible.onPressAction: if (root.clickable) root.clicked()

    background: Rectangle {
        radius: 12
        color: Theme.card

        // The pointer's shade comes and goes with a quick spring; the pressed shade at once.
        Rectangle {
            id: hoverShade

            readonly property motionCurve spring: Motion.spring(0.16, 0.85)

            anchors.fill: parent
            radius: parent.radius
            color: Theme.hover
            opacity: root.hovered && !root.pressed ? 1 : 0

            Behavior on opacity {
                NumberAnimation {
                    duration: hoverShade.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: hoverShade.spring.bezier
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.active
            visible: root.pressed
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.focusRing
            visible: root.visualFocus
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Rectangle {
                implicitWidth: 26
                implicitHeight: 26
                radius: 7
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Qt.lighter(root.tint, 1.25)
                    }

                    GradientStop {
                        position: 1
                        color: root.tint
                    }
                }

                Symbol {
                    anchors.centerIn: parent
                    name: root.symbol
                    size: 13
                    color: "white"
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 4
            }

            Symbol {
                objectName: "mark"
                name: root.tile.markSymbol
                size: 14
                color: root.tile.mark === "ok" ? Theme.success : root.tile.mark === "problem" ? Theme.warning : Theme.tertiary
            }

            Symbol {
                objectName: "chevron"
                visible: root.clickable
                name: "chevron.right"
                size: 11
                color: Theme.tertiary
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 10
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.muted
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            id: valueText

            objectName: "value"
            Layout.fillWidth: true
            Layout.topMargin: 2
            // Where the whole value does not fit on one line, its parts go on lines of their own
            // rather than the wrap falling inside one of them.
            text: root.tile.stacked !== "" && oneLine.advanceWidth > width ? root.tile.stacked : root.tile.value
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.foreground
            wrapMode: Text.Wrap

            TextMetrics {
                id: oneLine

                font: valueText.font
                text: root.tile.value
            }
        }

        Text {
            objectName: "fix"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: root.tile.fix !== ""
            text: root.tile.fix
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.primary
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
