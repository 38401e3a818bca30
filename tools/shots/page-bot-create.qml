// state: bots
import QtQuick
import Velmora

// The bot page asking to confirm the creation of a new session.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.advancedOpen = true;
            step.presenter.newName = "  Workshop ";
            step.presenter.askCreate();
        }
    }
}
