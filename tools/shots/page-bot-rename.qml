// state: bots
import QtQuick
import Velmora

// The bot page's rename sheet, opened on a bot.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.startRename("kitchen", "Kitchen");
        }
    }
}
