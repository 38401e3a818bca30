import QtQuick
import Velmora

// The help page's five install steps written out in the popover of the install block's heading.
Gallery {
    pageWidth: 620

    HelpPage {
        id: page
    }

    Timer {
        running: true
        interval: 0
        onTriggered: page.stepsInfo.open = true
    }
}
