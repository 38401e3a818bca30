// state: login-pending
import QtQuick
import Velmora

// The settings page at the narrowest window, with the login item's two notes: row titles beside
// their switches and the notes beside their button have the least room here.
Gallery {
    pageWidth: 532

    SettingsPage {}
}
