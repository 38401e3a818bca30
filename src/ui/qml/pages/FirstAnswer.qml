import QtQuick
import QtQuick.Layouts
import Velmora

// Whether a new Shortcut has answered on the phone yet: a card with a waiting dot and "ask once",
// or a green check and "answered" (the change springs and the text cross-fades), and under it the
// phrase to say beside a small Siri orb, with a Siri tip in the phone's language.
ColumnLayout {
    id: root

    // The Shortcut that was made.
    required property buildValue build
    // An answer has come through it; the caller decides.
    required property bool answered

    // `answered` as shown: it follows inside the card's spring.
    property bool shownAnswered: false
    property bool ready: false

    Layout.fillWidth: true
    spacing: 8
    Component.onCompleted: {
        root.shownAnswered = root.answered;
        root.ready = true;
    }
    onAnsweredChanged: {
        if (!root.ready)
            return;
        Motion.withAnimation(Motion.spring(0.4, 0.8), function () {
            root.shownAnswered = root.answered;
        });
    }

    GroupBox {
        Row {
            Item {
                implicitWidth: 22
                implicitHeight: 22
                Accessible.ignored: true

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.fill
                    opacity: root.shownAnswered ? 0 : 1

                    Behavior on opacity {
                        enabled: Motion.tx.animates

                        TxAnimation {}
                    }

                    // Waiting: neither live nor failed.
                    LiveDot {
                        anchors.centerIn: parent
                    }
                }

                Rectangle {
                    objectName: "check"

                    anchors.fill: parent
                    radius: width / 2
                    color: Theme.success
                    opacity: root.shownAnswered ? 1 : 0
                    scale: root.shownAnswered ? 1 : 0.6

                    Behavior on opacity {
                        enabled: Motion.tx.animates

                        TxAnimation {}
                    }

                    Behavior on scale {
                        enabled: Motion.tx.animates

                        TxAnimation {}
                    }

                    Symbol {
                        anchors.centerIn: parent
                        name: "checkmark"
                        size: 11
                        color: Theme.onPrimary
                    }
                }
            }

            InlineInfo {
                Layout.fillWidth: true
                label: CrossFadeText {
                    objectName: "status"
                    text: ModelView.tr.text(root.shownAnswered ? "answered" : "askOnce")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                info: SpeakHelp {}
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        spacing: 6

        SiriOrb {
            size: 18
        }

        InlineInfo {
            Layout.fillWidth: true
            label: Text {
                objectName: "bonus"
                text: DeliveryTexts.bonus(ModelView.tr.text("phBonus"), root.build.say, root.build.name)
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            info: InfoButton {
                objectName: "tip"
                label: ModelView.tr.text("phBonus")
                text: ModelView.phoneTr.text("phSiriTip")
            }
        }
    }
}
