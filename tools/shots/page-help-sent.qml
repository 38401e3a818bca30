import QtQuick
import Velmora

// The stay-in-touch card: an address typed and the service's answer that it was received; and
// under it an address that is not plausible yet, with its button disabled.
Gallery {
    pageWidth: 620

    StayInTouch {
        id: sent
    }

    StayInTouch {
        id: typing
    }

    Timer {
        running: true
        interval: 0
        onTriggered: {
            sent.presenter.email = "me@example.org";
            sent.presenter.send();
            typing.presenter.email = "me@example";
        }
    }
}
