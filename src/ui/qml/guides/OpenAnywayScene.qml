import QtQuick
import QtQuick.Layouts
import Velmora

// The install guide's fourth step: the system settings at Privacy & Security, with the app's card
// and its open-anyway button, which the pointer glides onto and clicks.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // Where the pointer's tip is, in the window's content area.
    property point pointer: Qt.point(300, 40)
    property bool click: false
    readonly property alias script: script

    implicitWidth: 420
    implicitHeight: 206

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.5
            curve: Motion.easeInOut(0.9)
            onRun: root.pointer = Qt.point(368, 74)
        }

        Beat {
            delay: 1.0
            curve: Motion.easeOut(0.15)
            onRun: root.click = true
        }
    }

    // A settings pane's coloured square icon.
    component PaneIcon: Rectangle {
        implicitWidth: 13
        implicitHeight: 13
        radius: 3
        antialiasing: true
    }

    // A sidebar row standing for another settings pane.
    component Pane: RowLayout {
        id: pane

        required property color tone
        required property real barWidth

        Layout.leftMargin: 6
        Layout.rightMargin: 6
        Layout.preferredHeight: 18
        spacing: 6

        PaneIcon {
            color: pane.tone
        }

        TextBar {
            implicitWidth: pane.barWidth
        }
    }

    MiniWindow {
        anchors.centerIn: parent
        width: 420
        height: 206

        SidebarBackground {
            width: 140
            height: parent.height
        }

        ColumnLayout {
            x: 8
            y: 8
            width: 140 - 16
            spacing: 5

            Repeater {
                model: 3

                delegate: Pane {
                    required property int index

                    tone: GuideColors.settingsIcons[index]
                    barWidth: 52
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Math.max(18, selected.implicitHeight)
                radius: 5
                color: Theme.primary
                antialiasing: true

                RowLayout {
                    id: selected

                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    spacing: 6

                    PaneIcon {
                        color: GuideColors.privacyIcon

                        Symbol {
                            anchors.centerIn: parent
                            name: "hand.raised.fill"
                            size: 7
                            color: Theme.onPrimary
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        text: ModelView.tr.text("macPrivacy")
                        textFormat: Text.PlainText
                        font.pixelSize: 9
                        // The pane's name is the system's own: a long one shrinks a little before it is cut.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                        color: Theme.onPrimary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                }
            }

            Repeater {
                model: 2

                delegate: Pane {
                    required property int index

                    tone: GuideColors.settingsIcons[3 + index]
                    barWidth: 46
                }
            }
        }

        ColumnLayout {
            x: 140 + 14
            y: 2
            width: parent.width - 140 - 28
            spacing: 9

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("macPrivacy")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: Theme.foreground
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.ignored: true
            }

            ColumnLayout {
                spacing: 5

                TextBar {
                    implicitWidth: 170
                }

                TextBar {
                    implicitWidth: 130
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 18
                radius: 8
                color: Theme.card
                antialiasing: true

                RowLayout {
                    id: card

                    x: 9
                    width: parent.width - 18
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    VelmoraIcon {
                        size: 16
                    }

                    ColumnLayout {
                        spacing: 4

                        TextBar {
                            implicitWidth: 92
                        }

                        TextBar {
                            implicitWidth: 64
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 4
                    }

                    Rectangle {
                        objectName: "openAnyway"
                        implicitWidth: label.implicitWidth + 16
                        implicitHeight: Math.max(19, label.implicitHeight)
                        radius: height / 2
                        color: Theme.control
                        border.width: 0.5
                        border.color: Theme.border
                        antialiasing: true

                        Text {
                            id: label

                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, parent.width - 16)
                            text: ModelView.tr.text("macOpenAnyway")
                            textFormat: Text.PlainText
                            font.pixelSize: 9
                            font.weight: Font.Medium
                            color: Theme.foreground
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }

                        Highlight {
                            itemRadius: 9.5
                            play: root.play
                        }
                    }
                }
            }
        }

        ClickRipple {
            objectName: "click"
            at: Qt.point(372, 82)
            size: 24
            shown: root.click
            play: root.play
        }

        ScenePointer {
            at: root.pointer
        }
    }
}
