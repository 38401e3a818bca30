// state: key-ok
import QtQuick
import Velmora

// The bot page asking to confirm adding without strict echo.
Gallery {
    pageWidth: 600

    BotStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.flipStrict("strict", false);
        }
    }
}
