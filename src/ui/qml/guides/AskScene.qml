import QtQuick
import QtQuick.Layouts
import Velmora

// The phone guide's last step: the Shortcut asks its question in a card over a ringed dictation
// field; a sample question fills the field, then the answer's bubble rises in under the card,
// followed by a large green tick.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // What the Shortcut asks before it listens, shown as given.
    required property string prompt
    // The phone language's texts.
    required property TrView phoneTr
    // The field shows the sample question; the answer and the tick are shown.
    property bool typed: false
    property bool answered: false
    readonly property alias script: script

    // Its small texts are 8.5 points in the drawing; fonts take whole pixels, so 9.
    implicitWidth: 146
    implicitHeight: 306

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.9
            curve: Motion.easeOut(0.2)
            onRun: root.typed = true
        }

        Beat {
            delay: 1.0
            curve: Motion.spring(0.4, 0.8)
            onRun: root.answered = true
        }
    }

    ColumnLayout {
        x: 10
        width: root.width - 20
        spacing: 8

        Rectangle {
            objectName: "promptCard"
            Layout.fillWidth: true
            Layout.topMargin: 34
            implicitHeight: card.implicitHeight + 18
            radius: 12
            color: PhoneColors.cell
            antialiasing: true

            ColumnLayout {
                id: card

                x: 9
                y: 9
                width: parent.width - 18
                spacing: 7

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 5

                    ShortcutTile {
                        size: 16
                    }

                    Text {
                        objectName: "prompt"
                        Layout.fillWidth: true
                        text: root.prompt
                        textFormat: Text.PlainText
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                        color: Theme.foreground
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        Accessible.ignored: true
                    }
                }

                // The dictation field, as high empty as filled.
                Rectangle {
                    objectName: "field"
                    Layout.fillWidth: true
                    implicitHeight: 22
                    radius: 6
                    color: Theme.fill
                    antialiasing: true

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 7
                        anchors.rightMargin: 7
                        spacing: 4

                        Text {
                            objectName: "question"
                            Layout.fillWidth: true
                            text: root.typed ? root.phoneTr.text("phAskSample") : " "
                            textFormat: Text.PlainText
                            font.pixelSize: 9
                            color: Theme.foreground
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }

                        Symbol {
                            name: "mic.fill"
                            size: 8
                            color: Theme.muted
                        }
                    }

                    Highlight {
                        itemRadius: 6
                        play: root.play && !root.typed
                    }
                }
            }
        }

        // The answer rises 6 into place as it fades in.
        Item {
            Layout.fillWidth: true
            implicitHeight: bubble.height
            visible: root.answered

            Rectangle {
                id: bubble

                objectName: "bubble"
                property real drop: root.answered ? 0 : 6

                y: bubble.drop
                width: parent.width
                height: answer.implicitHeight + 18
                radius: 12
                color: PhoneColors.cell
                opacity: root.answered ? 1 : 0
                antialiasing: true

                Behavior on drop {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Behavior on opacity {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Text {
                    id: answer

                    objectName: "answer"
                    x: 9
                    y: 9
                    width: parent.width - 18
                    text: root.phoneTr.text("phAnswerSample")
                    textFormat: Text.PlainText
                    font.pixelSize: 9
                    color: Theme.foreground
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
        }

        // The tick grows from 0.6 as it fades in.
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            implicitWidth: tick.width
            implicitHeight: tick.height
            visible: root.answered

            Item {
                id: tick

                objectName: "tick"
                width: Symbols.pixelSize(30)
                height: width
                scale: root.answered ? 1 : 0.6
                opacity: root.answered ? 1 : 0

                Behavior on scale {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Behavior on opacity {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                // A white tick on a green disc.
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.72
                    height: width
                    radius: width / 2
                    color: Theme.onPrimary
                }

                Symbol {
                    anchors.centerIn: parent
                    name: "checkmark.circle.fill"
                    size: 30
                    color: PhoneColors.green
                }
            }
        }
    }
}
