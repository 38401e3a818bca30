import QtQuick
import QtQuick.Layouts
import Velmora

// The live mark at the sidebar's 28 points and larger, in its three styles, at rest (the shots
// run with Reduce Motion on).
Gallery {
    Caption {
        text: "LiveMark 28 and 64: glow, black, white (at rest)"
    }

    RowLayout {
        spacing: 14

        Repeater {
            model: ["glow", "black", "white"]

            LiveMark {
                required property string modelData

                style: modelData
            }
        }

        Repeater {
            model: ["glow", "black", "white"]

            LiveMark {
                required property string modelData

                size: 64
                style: modelData
            }
        }
    }
}
