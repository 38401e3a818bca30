import QtQuick
import QtQuick.Layouts
import Velmora

// The help page's last card: subscribes an e-mail address with the maker's service. The address
// is checked here before anything is sent, one request goes out per press, and the note under the
// field tells how it went.
ColumnLayout {
    id: root

    // The card's state: the address, the request under way, the outcome.
    readonly property StayInTouchPresenter presenter: card

    Layout.fillWidth: true
    spacing: 8

    StayInTouchPresenter {
        id: card
    }

    SectionTitle {
        text: ModelView.tr.text("stayTitle")
    }

    GroupBox {
        Row {
            RowIcon {
                symbol: "envelope"
                color: Theme.muted
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 24
                radius: 6
                color: Theme.control
                border.width: email.activeFocus ? 2 : 1
                border.color: email.activeFocus ? Theme.focusRing : Theme.controlBorder

                TextInput {
                    id: email

                    objectName: "email"
                    anchors.fill: parent
                    anchors.leftMargin: 7
                    anchors.rightMargin: 7
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    font.pixelSize: 13
                    color: Theme.foreground
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                    selectByMouse: true
                    activeFocusOnTab: true
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    text: card.email
                    Accessible.role: Accessible.EditableText
                    Accessible.name: ModelView.tr.text("emailPlaceholder")
                    onTextEdited: card.email = email.text
                    onAccepted: card.send()

                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: email.text === "" && email.preeditText === ""
                        text: ModelView.tr.text("emailPlaceholder")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: email.font
                        color: Theme.tertiary
                        Accessible.ignored: true
                    }
                }
            }

            ActionButton {
                objectName: "subscribe"
                text: ModelView.tr.text("emailSubscribe")
                enabled: card.canSend
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: card.send()
                onClicked: card.send()
            }
        }
    }

    Note {
        objectName: "note"
        text: ModelView.tr.text(card.noteKey)
    }
}
