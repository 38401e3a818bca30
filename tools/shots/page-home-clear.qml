// state: home-ready
import QtQuick

// The home page asking to confirm clearing the activity.
HomeShot {
    id: shot

    Timer {
        running: true
        interval: 0
        onTriggered: shot.page.confirmClear = true
    }
}
