import QtQuick
import Velmora

// PLACEHOLDER for SpeakHelp (the question-mark button that explains Siri's spoken responses,
// still being built): its symbol at its size, doing nothing. Replace every use with SpeakHelp
// once it is on main.
Item {
    implicitWidth: 16
    implicitHeight: 22
    baselineOffset: height / 2 + 0.36 * 13
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        name: "questionmark.circle"
        size: 13
        color: Theme.muted
    }
}
