import QtQuick
import QtQuick.Layouts
import Velmora

// The install guide's last step: the app running in the menu bar. Its glyph pops into a small
// menu bar across the top of the stage, then its menu drops down, reporting that it runs.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // The glyph has arrived in the menu bar.
    property bool arrived: false
    // The app's menu is open.
    property bool menu: false
    readonly property alias script: script

    implicitWidth: 460
    implicitHeight: 250

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.5
            curve: Motion.spring(0.45, 0.6)
            onRun: root.arrived = true
        }

        Beat {
            delay: 0.9
            curve: Motion.easeOut(0.25)
            onRun: root.menu = true
        }
    }

    Rectangle {
        id: bar

        width: root.width
        height: 26
        color: GuideColors.bar

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 14

            TextBar {
                implicitWidth: 26
                implicitHeight: 6
            }

            TextBar {
                implicitWidth: 34
                implicitHeight: 6
            }

            TextBar {
                implicitWidth: 28
                implicitHeight: 6
            }

            Item {
                Layout.fillWidth: true
            }

            // The app's glyph, pressed while its menu is open.
            Rectangle {
                objectName: "glyph"
                implicitWidth: glyph.width + 12
                implicitHeight: glyph.height + 4
                radius: 4
                color: root.menu ? Theme.active : "transparent"
                scale: root.arrived ? 1 : 0.2
                opacity: root.arrived ? 1 : 0
                antialiasing: true

                Behavior on color {
                    enabled: Motion.tx.animates

                    TxColorAnimation {}
                }

                Behavior on scale {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Behavior on opacity {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                MenuBarGlyph {
                    id: glyph

                    anchors.centerIn: parent
                    size: 18
                    color: Theme.foreground
                }
            }

            Symbol {
                name: "wifi"
                size: 11
                color: Theme.foreground
            }

            // The font's battery stands upright: laid on its side, its terminal to the right.
            Symbol {
                name: "battery.75percent"
                size: 13
                rotation: 90
                color: Theme.foreground
            }

            Text {
                text: "9:41"
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.foreground
                Accessible.ignored: true
            }
        }
    }

    SoftShadow {
        anchors.fill: menuCard
        anchors.margins: -spread
        radius: 9
        blur: 10
        offsetY: 4
        color: Qt.rgba(0, 0, 0, 0.15)
        opacity: menuCard.opacity
    }

    Rectangle {
        id: menuCard

        objectName: "menu"
        x: root.width - 96 - width
        y: bar.height + 4 + (root.menu ? 0 : -6)
        width: 190
        height: menuItems.implicitHeight + 20
        radius: 9
        color: GuideColors.material
        border.width: 0.5
        border.color: Theme.border
        opacity: root.menu ? 1 : 0
        antialiasing: true

        Behavior on y {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on opacity {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        ColumnLayout {
            id: menuItems

            x: 10
            y: 10
            width: parent.width - 20
            spacing: 7

            RowLayout {
                spacing: 6

                Rectangle {
                    implicitWidth: 7
                    implicitHeight: 7
                    radius: 3.5
                    color: Theme.success
                    antialiasing: true
                }

                Text {
                    Layout.fillWidth: true
                    text: ModelView.tr.text("menuRunning")
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.foreground
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.border
            }

            TextBar {
                implicitWidth: 90
            }

            TextBar {
                implicitWidth: 70
            }
        }
    }
}
