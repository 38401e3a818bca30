import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// One row of the sidebar: a marker (the step's number or check mark, or the page's symbol), the
// title and a count at the trailing end. A disabled row (a locked step) is dimmed and ignores
// clicks; the sidebar draws the selection and hover highlights behind the rows.
T.AbstractButton {
    id: root

    // The page the row opens.
    required property string page
    // The title, already translated.
    required property string title
    // The symbol before the title; "" for none.
    required property string symbol
    // The step's number; -1 for a row that is no step.
    required property int number
    // The page shown is this row's.
    required property bool current
    // The number at the trailing end; hidden below 1.
    required property int count
    // "none", "symbol", "number", "currentNumber" or "check".
    required property string marker

    // The check mark's spring when a step becomes done or undone.
    readonly property motionCurve doneSpring: Motion.spring(0.4, 0.6)

    implicitWidth: content.implicitWidth + leftPadding + rightPadding
    implicitHeight: 32
    leftPadding: 8
    rightPadding: 8
    opacity: root.enabled ? 1 : 0.4
    focusPolicy: Qt.StrongFocus
    Glide.key: root.page
    Accessible.role: Accessible.PageTab
    Accessible.name: root.title
    Accessible.selected: root.current
    Accessible.onPressAction: root.clicked()

    contentItem: RowLayout {
        id: content

        spacing: 8

        Item {
            objectName: "marker"

            implicitWidth: 20
            implicitHeight: 20

            Rectangle {
                objectName: "circle"

                anchors.fill: parent
                visible: root.number > 0
                radius: width / 2
                color: root.marker === "check" ? Theme.success
                                               : root.marker === "currentNumber" ? Theme.primary : Theme.fill

                Behavior on color {
                    ColorAnimation {
                        duration: Motion.tx.animates ? Motion.tx.duration : root.doneSpring.duration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: Motion.tx.animates ? Motion.tx.bezier : root.doneSpring.bezier
                    }
                }
            }

            Text {
                objectName: "number"

                anchors.centerIn: parent
                visible: root.number > 0 && root.marker !== "check"
                text: root.number
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: root.marker === "currentNumber" ? Theme.onPrimary : Theme.muted
            }

            Symbol {
                objectName: "check"

                anchors.centerIn: parent
                visible: root.number > 0 && scale > 0.001
                name: "checkmark"
                size: 9
                color: Theme.onPrimary
                scale: root.marker === "check" ? 1 : 0.00001

                Behavior on scale {
                    NumberAnimation {
                        duration: root.doneSpring.duration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: root.doneSpring.bezier
                    }
                }
            }

            Symbol {
                anchors.centerIn: parent
                visible: root.marker === "symbol"
                // Any known name while hidden, so that no placeholder warning comes.
                name: root.symbol !== "" ? root.symbol : "checkmark"
                size: 14
                color: Theme.primary
            }
        }

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        Text {
            objectName: "count"

            visible: root.count >= 1
            text: root.count
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.muted
        }
    }

    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusRing
    }
}
