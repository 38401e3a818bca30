import QtQuick
import QtQuick.Layouts
import Velmora
import VelmoraTest

// The phone guide on a page, shown at one step, for a conversation's Shortcut.
Gallery {
    id: root

    // The step shown, from 0.
    required property int step
    // Long enough for the caption's fade (it plays under Reduce Motion too).
    property int settle: 600

    pageWidth: 420

    Component.onCompleted: guide.player.go(root.step)

    PhoneGuide {
        id: guide

        Layout.fillWidth: true
        build: Harness.build({name: "Ask velmora", host: "velmora-desk.local", prompt: "What would you like to ask velmora?", endWord: "thanks"})
    }
}
