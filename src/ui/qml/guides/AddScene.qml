import QtQuick
import QtQuick.Layouts
import Velmora

// The phone guide's first step, on the whole phone screen: a banner announces the Shortcut by its
// name, then the add sheet slides up from the bottom edge with its tile and name; a tap lands on
// the blue add button, which turns green with a tick.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // The Shortcut's name, shown as given.
    required property string name
    // The phone language's texts.
    required property TrView phoneTr
    // The sheet is up and the banner gone; the tap is placed; the Shortcut is added.
    property bool sheet: false
    property bool tap: false
    property bool added: false
    readonly property alias script: script

    implicitWidth: 146
    implicitHeight: 306

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 1.0
            curve: Motion.spring(0.5, 0.86)
            onRun: root.sheet = true
        }

        Beat {
            delay: 1.1
            curve: Motion.easeOut(0.15)
            onRun: root.tap = true
        }

        Beat {
            delay: 0.35
            curve: Motion.easeOut(0.25)
            onRun: root.added = true
        }
    }

    // The sheet rests on the screen's bottom edge; lowered by its height and 20 more, it is out of
    // sight.
    Item {
        id: sheet

        objectName: "sheet"
        property real lowered: root.sheet ? 0 : 240

        width: root.width
        height: 220
        y: root.height - height + sheet.lowered

        Behavior on lowered {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        // Rounded 18 at the top; at the bottom it follows the screen's own corners.
        Rectangle {
            width: parent.width
            height: parent.height / 2 + 25
            radius: 18
            color: PhoneColors.cell
            antialiasing: true
        }

        Rectangle {
            y: parent.height / 2 - 25
            width: parent.width
            height: parent.height / 2 + 25
            radius: 25
            color: PhoneColors.cell
            antialiasing: true
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 8

            // The grabber.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                implicitWidth: 26
                implicitHeight: 3
                radius: 1.5
                color: Theme.fill
            }

            ShortcutTile {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                size: 44
            }

            PhoneText {
                objectName: "sheetName"
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: root.name
                size: 11
                weight: Font.DemiBold
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4

                TextBar {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 92
                    implicitHeight: 4
                }

                TextBar {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 70
                    implicitHeight: 4
                }
            }

            Item {
                Layout.fillHeight: true
            }

            Rectangle {
                id: addButton

                objectName: "addButton"
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.bottomMargin: 18
                implicitHeight: Math.max(26, addLabel.implicitHeight + 8)
                radius: height / 2
                color: root.added ? PhoneColors.green : PhoneColors.blue
                antialiasing: true

                Behavior on color {
                    enabled: Motion.tx.animates

                    TxColorAnimation {}
                }

                RowLayout {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 16)
                    spacing: 4

                    Symbol {
                        objectName: "tick"
                        visible: root.added
                        name: "checkmark"
                        size: 8.5
                        color: Theme.onPrimary
                    }

                    PhoneText {
                        id: addLabel

                        Layout.fillWidth: true
                        Layout.maximumWidth: implicitWidth
                        text: root.phoneTr.text("phAddUI")
                        size: 9
                        weight: Font.DemiBold
                        color: Theme.onPrimary
                    }
                }

                TapRipple {
                    objectName: "tapRipple"
                    anchors.centerIn: parent
                    visible: root.tap
                    size: 24
                    color: Theme.onPrimary
                    play: root.play
                }
            }
        }
    }

    // The banner, just below the island; it fades out and rises as the sheet comes up.
    Item {
        id: banner

        objectName: "banner"
        readonly property real rise: root.sheet ? -6 : 0

        x: (root.width - width) / 2
        y: 34 + banner.rise
        width: Math.min(bannerRow.implicitWidth + 16, root.width - 24)
        height: bannerRow.implicitHeight + 10
        opacity: root.sheet ? 0 : 1

        Behavior on opacity {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on y {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        SoftShadow {
            anchors.fill: bannerFace
            anchors.margins: -spread
            radius: bannerFace.radius
            blur: 4
            offsetY: 2
            color: Qt.rgba(0, 0, 0, 0.12)
        }

        Rectangle {
            id: bannerFace

            anchors.fill: parent
            radius: height / 2
            color: PhoneColors.cell
            antialiasing: true
        }

        RowLayout {
            id: bannerRow

            x: 8
            y: 5
            width: banner.width - 16
            spacing: 4

            Symbol {
                name: "dot.radiowaves.up.forward"
                size: 8
                color: PhoneColors.blue
            }

            Text {
                objectName: "bannerName"
                Layout.fillWidth: true
                text: root.name
                textFormat: Text.PlainText
                font.pixelSize: 8
                font.weight: Font.Medium
                color: Theme.foreground
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }
}
