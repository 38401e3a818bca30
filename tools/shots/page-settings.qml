// state: home
import QtQuick
import Velmora

// The settings page of a set-up computer: the languages, this computer's switches, the appearance
// and app icon, about with the gateway's address, the closing note and the reset row.
Gallery {
    pageWidth: 600

    SettingsPage {}
}
