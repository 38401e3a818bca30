// state: key-rejected
import QtQuick
import Velmora

// The API-key page asking to confirm the removal of a saved key while the service's own login is
// usable.
Gallery {
    pageWidth: 600

    AccountStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: step.presenter.askRemoval()
    }
}
