import QtQuick
import QtQuick.Layouts
import Velmora

// The notes under the start-at-login switch: why the last change failed, then a registration
// waiting for the user's approval with a way to the desktop's settings. Takes no room when neither
// applies.
ColumnLayout {
    id: root

    Layout.fillWidth: true
    spacing: 8
    visible: notes.errorKey !== "" || notes.asksApproval

    LoginItemNotesPresenter {
        id: notes
    }

    Callout {
        objectName: "loginError"
        visible: notes.errorKey !== ""
        style: BadgeStyle.Danger
        text: notes.errorKey !== "" ? ModelView.tr.text(notes.errorKey) : ""
    }

    Callout {
        objectName: "loginApproval"
        visible: notes.asksApproval
        style: BadgeStyle.Warning
        text: ModelView.tr.text("loginNeedsApproval")

        ActionButton {
            objectName: "openLoginItems"
            text: ModelView.tr.text("openLoginItems")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: ModelView.openLoginItemsSettings()
            onClicked: ModelView.openLoginItemsSettings()
        }
    }
}
