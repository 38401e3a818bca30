// state: home-ready
import QtQuick
import Velmora

// The home page asking to confirm clearing the activity.
Gallery {
    pageWidth: 720

    HomePage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: page.confirmClear = true
    }
}
