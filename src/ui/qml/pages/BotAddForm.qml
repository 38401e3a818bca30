import QtQuick
import QtQuick.Layouts
import Velmora

// The bot page's add form: the session's name typed twice, the strict echo choice, and the Add
// button with "adding" beside it while the model works. All its state is the page's presenter.
ColumnLayout {
    id: root

    // The bot page's state.
    required property BotPresenter page
    // The Add button is filled with the accent colour (while no bot exists yet).
    property bool prominent: false

    spacing: 8

    GroupBox {
        Field {
            objectName: "botName"
            label: ModelView.tr.text("botName")
            placeholder: ModelView.tr.text("botNamePlaceholder")
            maxLength: 60
            text: root.page.name
            fieldState: root.page.phase === ButtonPhase.Failed ? FieldState.Error : FieldState.Normal
            onEdited: value => root.page.name = value
        }

        Field {
            objectName: "botConfirm"
            label: ModelView.tr.text("botConfirm")
            placeholder: ModelView.tr.text("botConfirmPlaceholder")
            maxLength: 60
            text: root.page.again
            fieldState: root.page.mismatch ? FieldState.Error : root.page.matched ? FieldState.Success : FieldState.Normal
            onEdited: value => root.page.again = value
            onSubmitted: root.page.addByName()
        }

        StrictRow {
            on: root.page.strict
            onToggled: on => root.page.flipStrict("strict", on)
        }
    }

    Note {
        text: ModelView.tr.text("botNameNote")
    }

    ActionBar {
        Layout.topMargin: 4

        Text {
            objectName: "adding"
            text: ModelView.tr.text("adding")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.muted
            opacity: root.page.phase === ButtonPhase.Busy ? 1 : 0
            visible: opacity > 0

            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                }
            }
        }

        StatefulButton {
            objectName: "add"
            title: ModelView.tr.text("add")
            busyTitle: ModelView.tr.text("add")
            doneTitle: ModelView.tr.text("saved")
            failedTitle: ModelView.tr.text("retry")
            phase: root.page.phase
            prominent: root.prominent
            minWidth: 96
            disabled: !root.page.canAdd
            Accessible.role: Accessible.Button
            Accessible.onPressAction: root.page.addByName()
            onClicked: root.page.addByName()
        }
    }
}
