import QtQuick
import QtQuick.Layouts
import Velmora

// Action buttons: bordered, prominent, prominent and destructive, destructive alone (bordered),
// disabled; action bars with one and with several buttons.
Gallery {
    pageWidth: 480

    RowLayout {
        spacing: 8

        ActionButton {
            text: ModelView.tr.text("cancel")
        }

        ActionButton {
            text: ModelView.tr.text("save")
            prominent: true
        }

        ActionButton {
            text: ModelView.tr.text("removeKey")
            prominent: true
            destructive: true
        }

        ActionButton {
            text: ModelView.tr.text("revoke")
            destructive: true
        }
    }

    RowLayout {
        spacing: 8

        ActionButton {
            text: ModelView.tr.text("next")
            enabled: false
        }

        ActionButton {
            text: ModelView.tr.text("makeOne")
            prominent: true
            enabled: false
        }
    }

    ActionBar {
        ActionButton {
            text: ModelView.tr.text("next")
            prominent: true
        }
    }

    ActionBar {
        ActionButton {
            text: ModelView.tr.text("back")
        }

        ActionButton {
            text: ModelView.tr.text("makeAgain")
        }

        ActionButton {
            text: ModelView.tr.text("install")
            prominent: true
        }
    }
}
