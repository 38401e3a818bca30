// state: first-start
import QtQuick
import Velmora

// The API-key page after the model refused the key typed: the field's error look, "retry", and the
// model's error notice.
Gallery {
    pageWidth: 600

    AccountStep {
        id: step
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            step.presenter.key = "too short";
            step.presenter.save();
        }
    }
}
