// state: key-ok
import QtQuick
import Velmora

// The API-key page while a saved key is being replaced: the form with "cancel".
Gallery {
    pageWidth: 600

    AccountStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: step.presenter.edit()
    }
}
