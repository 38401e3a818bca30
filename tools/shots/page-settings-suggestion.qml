// state: language-changed
import QtQuick
import Velmora

// Siri speaks German now: the offer to remake the English Shortcuts under the language pickers.
Gallery {
    pageWidth: 600

    SettingsPage {}
}
