pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The mark in its three styles at the sizes the interface uses, looking around and blinking, and
// the glow field alone.
Gallery {
    Repeater {
        model: ["glow", "black", "white"]

        ColumnLayout {
            id: styleRow

            required property string modelData

            spacing: 6

            Caption {
                text: styleRow.modelData + ": 16, 28, 54, 128, 256"
            }

            RowLayout {
                spacing: 14

                Repeater {
                    model: [16, 28, 54, 128, 256]

                    MarkDrawing {
                        required property int modelData

                        Layout.alignment: Qt.AlignBottom
                        size: modelData
                        style: styleRow.modelData
                    }
                }
            }
        }
    }

    Caption {
        text: "gaze (-3.2, 0), (3.2, 0), (0, -2.4), (0, 2.4); blink 0.5, 0.12, 0"
    }

    RowLayout {
        spacing: 14

        Repeater {
            model: [Qt.vector3d(-3.2, 0, 1), Qt.vector3d(3.2, 0, 1), Qt.vector3d(0, -2.4, 1), Qt.vector3d(0, 2.4, 1),
                Qt.vector3d(0, 0, 0.5), Qt.vector3d(0, 0, 0.12), Qt.vector3d(0, 0, 0)]

            MarkDrawing {
                required property vector3d modelData

                size: 96
                style: "glow"
                gazeX: modelData.x
                gazeY: modelData.y
                blink: modelData.z
            }
        }
    }

    Caption {
        text: "glow field: 60, 120, 240"
    }

    RowLayout {
        spacing: 14

        Repeater {
            model: [60, 120, 240]

            GlowField {
                required property int modelData

                Layout.alignment: Qt.AlignBottom
                size: modelData
            }
        }
    }
}
