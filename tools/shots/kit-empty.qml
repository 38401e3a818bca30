import QtQuick
import QtQuick.Layouts
import Velmora

// Empty states: with a note and an action, and with the title alone.
Gallery {
    pageWidth: 460
    spacing: 30

    EmptyState {
        Layout.fillWidth: true
        title: ModelView.tr.t("emptyShortcuts")
        symbol: "waveform"
        note: ModelView.tr.t("emptyShortcutsNote")

        ActionButton {
            text: ModelView.tr.t("makeOne")
            prominent: true
        }
    }

    EmptyState {
        Layout.fillWidth: true
        title: ModelView.tr.t("activityNone")
        symbol: "clock.fill"
    }
}
