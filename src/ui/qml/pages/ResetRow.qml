import QtQuick
import QtQuick.Layouts
import Velmora

// The settings page's last row: wipes the data folder and starts afresh after a confirmation that
// can also remove the saved API key. Return in the confirmation cancels it.
GroupBox {
    id: root

    // The row's state and the confirmation's.
    readonly property ResetPresenter presenter: reset

    ResetPresenter {
        id: reset
    }

    Row {
        RowIcon {
            symbol: "arrow.counterclockwise"
            color: Theme.muted
        }

        InlineInfo {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            label: Text {
                text: ModelView.tr.text("resetTitle")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.foreground
                wrapMode: Text.Wrap
            }
            info: InfoButton {
                label: ModelView.tr.text("resetTitle")
                text: ModelView.tr.text("resetNote")
            }
        }

        ActionButton {
            objectName: "resetButton"
            Layout.leftMargin: 12
            text: ModelView.tr.text("resetButton") + "…"
            enabled: reset.canReset
            topPadding: 3
            bottomPadding: 3
            leftPadding: 10
            rightPadding: 10
            background.implicitHeight: 22
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: reset.confirm()
            onClicked: reset.confirm()

            contentItem: Text {
                text: ModelView.tr.text("resetButton") + "…"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.destructive
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    Alert {
        objectName: "resetAlert"
        shown: reset.confirming
        title: ModelView.tr.text("confirmReset")
        message: ModelView.tr.text("confirmResetBody")
        returnButton: cancelButton
        onDismissed: reset.cancel()
        details: [
            StopsWorking {},
            Checkbox {
                objectName: "removeKey"
                Layout.fillWidth: true
                text: ModelView.tr.text("resetRemoveKey")
                on: reset.removeKey
                onFlipped: wanted => reset.removeKey = wanted
            }
        ]

        ActionButton {
            id: cancelButton

            objectName: "cancelReset"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: reset.cancel()
            onClicked: reset.cancel()
        }

        ActionButton {
            objectName: "confirmReset"
            text: ModelView.tr.text("resetButton")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: reset.reset()
            onClicked: reset.reset()
        }
    }
}
