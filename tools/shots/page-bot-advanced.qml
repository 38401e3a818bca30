// state: bots
import QtQuick
import Velmora

// The bot page with both disclosures open: the add form, adding by session id and creating a session.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.addOpen = true;
            step.presenter.advancedOpen = true;
            step.presenter.sessionId = "4711";
            step.presenter.spokenName = "Garage";
            step.presenter.newName = "Workshop";
        }
    }
}
