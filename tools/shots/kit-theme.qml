import QtQuick
import QtQuick.Layouts
import Velmora

// Every named colour of the theme in the current appearance, and the four step gradients.
Gallery {
    Caption {
        text: "Theme"
    }

    GridLayout {
        columns: 3
        columnSpacing: 16
        rowSpacing: 8

        Repeater {
            model: ["card", "fill", "border", "foreground", "muted", "primary", "success", "destructive", "warning",
                "hover", "active", "tertiary", "window", "control", "controlBorder", "popover", "onPrimary", "focusRing"]

            Swatch {
                required property string modelData

                label: modelData
                swatch: Theme[modelData]
            }
        }
    }

    Caption {
        text: "Tint: account, bot, shortcut, phone"
    }

    RowLayout {
        spacing: 12

        Repeater {
            model: [Tint.account, Tint.bot, Tint.shortcut, Tint.phone]

            Rectangle {
                id: tile

                required property list<color> modelData

                implicitWidth: 58
                implicitHeight: 58
                radius: 14
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: tile.modelData[0]
                    }

                    GradientStop {
                        position: 1
                        color: tile.modelData[1]
                    }
                }
            }
        }
    }
}
