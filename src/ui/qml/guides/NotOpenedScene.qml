import QtQuick
import QtQuick.Layouts
import Velmora

// The install guide's third step: the system's alert that the new app was not opened, floating on
// the stage. The pointer glides onto its ringed first button and clicks it.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // Where the pointer's tip is, in the scene's 300 × 240 area.
    property point pointer: Qt.point(210, 210)
    property bool click: false
    readonly property alias script: script

    implicitWidth: 300
    implicitHeight: 240

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.5
            curve: Motion.easeInOut(0.8)
            onRun: root.pointer = Qt.point(150, 146)
        }

        Beat {
            delay: 0.9
            curve: Motion.easeOut(0.15)
            onRun: root.click = true
        }
    }

    // A button of the alert, filling the card's width.
    component AlertButton: Rectangle {
        id: button

        required property string text
        property color textColor: Theme.foreground
        property int weight: Font.Normal

        Layout.fillWidth: true
        implicitHeight: Math.max(22, buttonText.implicitHeight)
        radius: height / 2
        antialiasing: true

        Text {
            id: buttonText

            anchors.centerIn: parent
            width: Math.min(implicitWidth, button.width - 12)
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: button.weight
            color: button.textColor
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    Item {
        anchors.centerIn: parent
        width: 300
        height: 240

        SoftShadow {
            anchors.fill: card
            anchors.margins: -spread
            radius: 16
            blur: 14
            offsetY: 6
            color: Qt.rgba(0, 0, 0, 0.18)
        }

        Rectangle {
            id: card

            objectName: "card"
            anchors.centerIn: parent
            width: 210
            height: alert.implicitHeight + 32
            radius: 16
            color: GuideColors.material
            border.width: 0.5
            border.color: Theme.border
            antialiasing: true

            ColumnLayout {
                id: alert

                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 40
                    implicitHeight: 40

                    VelmoraIcon {
                        size: 40
                    }

                    WarningBadge {
                        x: 40 - width + 5
                        y: 40 - height + 3
                        size: 15
                    }
                }

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: ModelView.tr.text("macNotOpened")
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.bold: true
                    color: Theme.foreground
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }

                ColumnLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 4

                    TextBar {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 150
                    }

                    TextBar {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 120
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 6

                    AlertButton {
                        objectName: "done"
                        text: ModelView.tr.text("done")
                        textColor: Theme.onPrimary
                        weight: Font.Medium
                        color: Theme.primary

                        Highlight {
                            itemRadius: 11
                            play: root.play
                        }
                    }

                    AlertButton {
                        text: ModelView.tr.text("macTrash")
                        color: Theme.fill
                    }
                }
            }
        }

        ClickRipple {
            objectName: "click"
            at: Qt.point(150, 154)
            size: 26
            shown: root.click
            play: root.play
        }

        ScenePointer {
            at: root.pointer
        }
    }
}
