// state: bots
import QtQuick
import Velmora

// The bot page asking to confirm a bot's removal.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.askRemoval("kitchen", "Kitchen");
        }
    }
}
