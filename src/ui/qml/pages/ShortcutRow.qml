import QtQuick
import QtQuick.Layouts
import Velmora

// One issued Shortcut in the Shortcuts page's card: its tile, its name with the status mark over
// the details line (the made date as its tooltip), the install button and the "more" menu with
// the language and conversation remakes, the entry Shortcut's bots, and revoke after a
// confirmation.
Item {
    id: root

    // The token shown.
    required property string tokenId
    // The Shortcut's own name, shown as it is.
    required property string label
    // The revoke confirmation shows.
    property bool confirmRevoke: false
    // The edit-bots sheet shows.
    property bool editing: false

    // The row's texts and actions, for tests and shots.
    readonly property alias presenter: row
    // The edit-bots sheet.
    readonly property alias sheet: editSheet

    // Opens the "more" menu (for a shot).
    function openMenu() {
        more.openMenu();
    }

    implicitWidth: line.implicitWidth + 24
    implicitHeight: line.implicitHeight + 20
    Layout.fillWidth: true

    ShortcutRowPresenter {
        id: row

        tokenId: root.tokenId
    }

    RowLayout {
        id: line

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 9
            antialiasing: true
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Tint.shortcut[0]
                }

                GradientStop {
                    position: 1
                    color: Tint.shortcut[1]
                }
            }

            Symbol {
                anchors.centerIn: parent
                name: "waveform"
                size: 15
                color: Theme.onPrimary
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 3

                Text {
                    objectName: "label"
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: 0
                    text: root.label
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                StatusMark {
                    objectName: "statusMark"
                    filled: row.markFilled
                    warning: row.markWarning
                    label: row.statusLabel
                }

                Item {
                    Layout.fillWidth: true
                }
            }

            Text {
                id: details

                objectName: "details"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: row.details
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                elide: Text.ElideMiddle
                maximumLineCount: 1

                HoverHandler {
                    id: detailsHover
                }

                HelpTip {
                    text: row.made
                    visible: detailsHover.hovered
                }
            }
        }

        ActionButton {
            objectName: "install"
            Layout.minimumWidth: 56 + leftPadding + rightPadding
            topPadding: 3
            bottomPadding: 3
            leftPadding: 10
            rightPadding: 10
            font.pixelSize: 12
            prominent: row.installProminent
            text: ModelView.tr.text("install")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: row.install()
            onClicked: row.install()
        }

        MoreMenu {
            id: more

            objectName: "more"
            help: ModelView.tr.text("shortcutActions")

            MenuEntry {
                objectName: "changeLanguage"
                visible: row.changesLanguage
                height: row.changesLanguage ? implicitHeight : 0
                text: ModelView.tr.text("changeLanguage")
                symbol: "character.bubble"
                onTriggered: row.changeLanguage()
            }

            MenuEntry {
                objectName: "conversation"
                visible: row.changesConversation
                height: row.changesConversation ? implicitHeight : 0
                text: ModelView.tr.text("conversation")
                symbol: row.conversationOn ? "checkmark" : "bubble.left.and.bubble.right"
                onTriggered: row.switchConversation()
            }

            MenuEntry {
                objectName: "editBots"
                visible: row.editsBots
                height: row.editsBots ? implicitHeight : 0
                text: ModelView.tr.text("editBots")
                symbol: "checklist"
                onTriggered: root.editing = true
            }

            MenuRule {}

            MenuEntry {
                objectName: "revoke"
                text: ModelView.tr.text("revoke")
                symbol: "trash"
                destructive: true
                onTriggered: root.confirmRevoke = true
            }
        }
    }

    Alert {
        objectName: "revokeAlert"
        shown: root.confirmRevoke
        title: row.revokeTitle
        message: row.revokeMessage
        onDismissed: root.confirmRevoke = false

        ActionButton {
            objectName: "cancelRevoke"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.confirmRevoke = false
            onClicked: root.confirmRevoke = false
        }

        ActionButton {
            objectName: "confirmRevoke"
            text: ModelView.tr.text("revoke")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: {
                root.confirmRevoke = false;
                row.revoke();
            }
        }
    }

    EditBotsSheet {
        id: editSheet

        objectName: "editBotsSheet"
        tokenId: root.tokenId
        shown: root.editing
        onFinished: root.editing = false
    }
}
