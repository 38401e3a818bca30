// state: key-saved
import QtQuick
import Velmora

// The API-key page right after the only key was removed: the form with the undo row.
Gallery {
    pageWidth: 600

    AccountStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: step.presenter.remove()
    }
}
