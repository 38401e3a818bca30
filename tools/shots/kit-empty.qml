import QtQuick
import QtQuick.Layouts
import Velmora

// Empty states: with a note and an action, and with the title alone.
Gallery {
    pageWidth: 460
    spacing: 30

    EmptyState {
        Layout.fillWidth: true
        title: ModelView.tr.text("emptyShortcuts")
        symbol: "waveform"
        note: ModelView.tr.text("emptyShortcutsNote")

        ActionButton {
            text: ModelView.tr.text("makeOne")
            prominent: true
        }
    }

    EmptyState {
        Layout.fillWidth: true
        title: ModelView.tr.text("activityNone")
        symbol: "clock.fill"
    }
}
