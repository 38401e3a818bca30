// state: shortcut
import QtQuick
import Velmora

// The first-answer panel waiting and answered, for the Shortcut the install page shows.
Gallery {
    pageWidth: 480
    spacing: 10

    // The install page shows the made Shortcut: its build comes from the model.
    Timer {
        running: true
        interval: 0
        onTriggered: ModelView.install("a1b2c3d4e5f6")
    }

    Caption {
        text: "waiting"
    }

    FirstAnswer {
        build: ModelView.build
        answered: false
    }

    Caption {
        text: "answered"
    }

    FirstAnswer {
        build: ModelView.build
        answered: true
    }
}
