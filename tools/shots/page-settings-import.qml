// state: legacy
import QtQuick
import Velmora

// An earlier version's folder and nothing set up yet: the import row under this computer's
// switches, its button held back while the first-run offer still shows.
Gallery {
    pageWidth: 600

    SettingsPage {}
}
