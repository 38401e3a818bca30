pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// Quick choices: a caption and one capsule per choice, wrapping onto further lines within the
// width; a click hands the choice to the caller. The capsules share a gliding hover highlight.
RowLayout {
    id: root

    // The caption before the capsules.
    required property string label
    // The choices, one capsule each, in order.
    required property list<string> items

    // A capsule was clicked: its choice.
    signal picked(string item)

    spacing: 8

    Text {
        Layout.alignment: Qt.AlignBaseline
        leftPadding: 12
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.muted
    }

    GlideHover {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignBaseline
        radius: 13
        baselineOffset: flow.baselineOffset

        FlowBox {
            id: flow

            width: parent.width
            spacing: 6

            Repeater {
                model: root.items

                Chip {
                    required property string modelData

                    text: modelData
                    onClicked: root.picked(modelData)
                }
            }
        }
    }
}
