pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The Siri orb: pictures of its loop every three seconds, and the still orb (what Reduce Motion,
// on in every shot, shows) at the sizes the interface uses, in a line of text.
Gallery {
    Caption {
        text: "orb frames, size 64: t = 0, 3, 6, 9, 12, 15, 18, 21"
    }

    RowLayout {
        spacing: 4

        Repeater {
            model: [0, 3, 6, 9, 12, 15, 18, 21]

            OrbFrame {
                required property int modelData

                size: 64
                t: modelData
            }
        }
    }

    Caption {
        text: "orb frame, size 200, t = 0"
    }

    OrbFrame {
        size: 200
        t: 0
    }

    Caption {
        text: "still orb: 16, 20, 28, 40, 60"
    }

    RowLayout {
        spacing: 18

        Repeater {
            model: [16, 20, 28, 40, 60]

            SiriOrb {
                required property int modelData

                Layout.alignment: Qt.AlignVCenter
                size: modelData
            }
        }
    }

    RowLayout {
        spacing: 6

        Text {
            text: "Ask"
            textFormat: Text.PlainText
            font.pixelSize: 24
            font.bold: true
            color: Theme.foreground
        }

        SiriOrb {
            Layout.alignment: Qt.AlignVCenter
            size: 28
        }

        Text {
            text: "and your bot answers"
            textFormat: Text.PlainText
            font.pixelSize: 24
            font.bold: true
            color: Theme.foreground
        }
    }
}
