import QtQuick
import QtQuick.Layouts
import Velmora

// The install guide on a page, shown at one step.
Gallery {
    id: root

    // The step shown, from 0.
    required property int step
    // Long enough for the caption's fade (it plays under Reduce Motion too).
    property int settle: 600

    pageWidth: 500

    Component.onCompleted: guide.player.go(root.step)

    InstallGuide {
        id: guide

        Layout.fillWidth: true
    }
}
