// state: key-ok
import QtQuick
import Velmora

// The bot page before the first bot: the add form at once, strict echo on, no Next.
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
        }
    }
}
