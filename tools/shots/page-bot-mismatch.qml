// state: key-ok
import QtQuick
import Velmora

// The bot page while the confirmation differs from the name: its error look, Add disabled.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.name = "Kitchen";
            step.presenter.again = "kitchen";
        }
    }
}
