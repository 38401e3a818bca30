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
            text: ModelView.tr.t("cancel")
        }

        ActionButton {
            text: ModelView.tr.t("save")
            prominent: true
        }

        ActionButton {
            text: ModelView.tr.t("removeKey")
            prominent: true
            destructive: true
        }

        ActionButton {
            text: ModelView.tr.t("revoke")
            destructive: true
        }
    }

    RowLayout {
        spacing: 8

        ActionButton {
            text: ModelView.tr.t("next")
            enabled: false
        }

        ActionButton {
            text: ModelView.tr.t("makeOne")
            prominent: true
            enabled: false
        }
    }

    ActionBar {
        ActionButton {
            text: ModelView.tr.t("next")
            prominent: true
        }
    }

    ActionBar {
        ActionButton {
            text: ModelView.tr.t("back")
        }

        ActionButton {
            text: ModelView.tr.t("makeAgain")
        }

        ActionButton {
            text: ModelView.tr.t("install")
            prominent: true
        }
    }
}
