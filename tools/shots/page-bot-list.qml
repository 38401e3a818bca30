// state: bots-loose
import QtQuick
import Velmora

// The bot page with two bots, one without strict echo: its badge and "turnOn"; the adding behind its disclosures.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.addOpen = false;
        }
    }
}
