import QtQuick
import QtQuick.Layouts
import Velmora

// The phone guide's second step: the Shortcut's details page, its tile and name over a card of
// settings whose ringed middle row lets it run while the phone is locked; a second in, that row's
// switch springs on.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // The Shortcut's name, shown as given.
    required property string name
    // The phone language's texts.
    required property TrView phoneTr
    // The switch is on.
    property bool on: false
    readonly property alias script: script

    // Its small texts are 8.5 points in the drawing; fonts take whole pixels, so 9.
    implicitWidth: 146
    implicitHeight: 306

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 1.0
            curve: Motion.spring(0.3, 0.75)
            onRun: root.on = true
        }
    }

    // A settings row: its content leading and centred, 8 in from either side, at least 28 high.
    component SettingsRow: Item {
        default property alias content: line.data

        Layout.fillWidth: true
        implicitHeight: Math.max(28, line.implicitHeight)

        RowLayout {
            id: line

            x: 8
            width: parent.width - 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        implicitHeight: 1
        color: Theme.border
    }

    ColumnLayout {
        x: 10
        width: root.width - 20
        spacing: 10

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.topMargin: 36
            spacing: 6

            ShortcutTile {
                size: 24
            }

            // As wide as its one line would be, or as the row allows; the spacer takes the rest.
            PhoneText {
                id: nameText

                objectName: "name"
                Layout.fillWidth: true
                Layout.preferredWidth: nameWidth.advanceWidth
                Layout.maximumWidth: Math.ceil(nameWidth.advanceWidth)
                text: root.name
                size: 10
                weight: Font.DemiBold

                TextMetrics {
                    id: nameWidth

                    font: nameText.font
                    text: nameText.text
                }
            }

            Item {
                Layout.fillWidth: true
            }

            Symbol {
                objectName: "info"
                name: "info.circle.fill"
                size: 12
                color: PhoneColors.blue
            }
        }

        Rectangle {
            objectName: "card"
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight
            radius: 9
            color: PhoneColors.cell
            antialiasing: true

            ColumnLayout {
                id: rows

                width: parent.width
                spacing: 0

                SettingsRow {
                    TextBar {
                        implicitWidth: 60
                        implicitHeight: 4
                    }
                }

                Divider {}

                // The ringed row: the ring goes round the whole row.
                Item {
                    id: lockRow

                    objectName: "lockRow"
                    Layout.fillWidth: true
                    implicitHeight: Math.max(28, lockLine.implicitHeight + 12)

                    RowLayout {
                        id: lockLine

                        x: 8
                        width: parent.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        // At full size, as many lines as the text needs.
                        Text {
                            id: fullSize

                            visible: false
                            width: lockText.width
                            text: lockText.text
                            font.pixelSize: 9
                            wrapMode: Text.Wrap
                        }

                        // Up to four lines; a longer text first shrinks to 0.8 of its size (8 of 9
                        // pixels), then is cut. Shrinking fits the text into four lines' height,
                        // which a line limit would meet at once by cutting it.
                        Text {
                            id: lockText

                            readonly property bool crowded: fullSize.lineCount > 4

                            objectName: "lockText"
                            Layout.fillWidth: true
                            Layout.preferredHeight: lockText.crowded ? fullSize.implicitHeight / fullSize.lineCount * 4 : fullSize.implicitHeight
                            text: root.phoneTr.text("phLockUI")
                            textFormat: Text.PlainText
                            font.pixelSize: 9
                            fontSizeMode: lockText.crowded ? Text.VerticalFit : Text.FixedSize
                            minimumPixelSize: 8
                            color: Theme.foreground
                            wrapMode: Text.Wrap
                            maximumLineCount: lockText.crowded ? fullSize.lineCount : 4
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            Accessible.ignored: true
                        }

                        PhoneSwitch {
                            objectName: "switch"
                            on: root.on
                        }
                    }

                    Highlight {
                        itemRadius: 6
                        play: root.play
                    }
                }

                Divider {}

                SettingsRow {
                    TextBar {
                        implicitWidth: 48
                        implicitHeight: 4
                    }
                }
            }
        }
    }
}
