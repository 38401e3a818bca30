pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The speaking help's card, 280 wide: a title, a miniature of the iPhone's Siri response setting
// with the spoken option ticked, and a note. Title and note are in the interface's language; the
// miniature's labels in the phone's, as the user will find them there.
Item {
    id: root

    // The interface language's texts.
    required property TrView tr
    // The phone language's texts.
    required property TrView phoneTr

    implicitWidth: 280
    implicitHeight: column.implicitHeight

    SpeakHelpTexts {
        id: texts

        tr: root.tr
        phoneTr: root.phoneTr
    }

    // One choice of the setting: its label and, when chosen, a tick on a faint blue row.
    component Option: Item {
        id: option

        required property string label
        required property bool on
        property bool first: false
        property bool last: false

        Layout.fillWidth: true
        implicitHeight: 32

        // The tint follows the list's rounded corners where the row meets them.
        Item {
            anchors.fill: parent
            clip: true
            visible: option.on

            Rectangle {
                y: option.first ? 0 : -radius
                width: parent.width
                height: parent.height + (option.first ? 0 : radius) + (option.last ? 0 : radius)
                radius: 10
                color: PhoneColors.blue
                opacity: 0.1
                antialiasing: true
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8

            Text {
                objectName: option.on ? "spoken" : "automatic"
                Layout.fillWidth: true
                text: option.label
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.foreground
                // A long label takes a second line inside the row, as on the phone.
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            // Hidden, it keeps its room, so both labels end at the same place.
            Symbol {
                objectName: option.on ? "spokenTick" : "automaticTick"
                name: "checkmark"
                size: 11
                color: PhoneColors.blue
                opacity: option.on ? 1 : 0
            }
        }
    }

    ColumnLayout {
        id: column

        width: root.width
        spacing: 10

        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: texts.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.foreground
            wrapMode: Text.Wrap
        }

        Rectangle {
            objectName: "miniature"
            Layout.fillWidth: true
            implicitHeight: miniature.implicitHeight + 20
            radius: 14
            color: PhoneColors.screen
            antialiasing: true

            ColumnLayout {
                id: miniature

                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    Symbol {
                        name: "gearshape.fill"
                        size: 11
                        color: PhoneColors.gray
                    }

                    Text {
                        objectName: "path"
                        Layout.fillWidth: true
                        text: texts.path
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: options.implicitHeight
                    radius: 10
                    color: PhoneColors.cell
                    antialiasing: true

                    ColumnLayout {
                        id: options

                        width: parent.width
                        spacing: 0

                        Option {
                            label: texts.automatic
                            on: false
                            first: true
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.leftMargin: 12
                            implicitHeight: 1
                            color: Theme.border
                        }

                        Option {
                            label: texts.spoken
                            on: true
                            last: true
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: "transparent"
                        border.width: 0.5
                        border.color: Theme.border
                        antialiasing: true
                    }
                }
            }
        }

        Text {
            objectName: "note"
            Layout.fillWidth: true
            text: texts.note
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
