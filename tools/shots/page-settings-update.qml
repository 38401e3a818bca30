// state: update
import QtQuick
import Velmora

// A newer release on the maker's site: the update row under the release-check switch.
Gallery {
    pageWidth: 600

    SettingsPage {}
}
