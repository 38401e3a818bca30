pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The application icon's artwork in its three styles, the bot service's avatar beside the mark,
// and the menu-bar glyph as the menu bar and the tray show it.
Gallery {
    Repeater {
        model: ["glow", "black", "white"]

        ColumnLayout {
            id: styleRow

            required property string modelData

            spacing: 6

            Caption {
                text: "icon art, " + styleRow.modelData + ": 16, 32, 64, 128, 256"
            }

            RowLayout {
                spacing: 14

                Repeater {
                    model: [16, 32, 64, 128, 256]

                    IconArt {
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
        text: "bot avatar beside the mark: 16, 24, 32, 64, 128"
    }

    RowLayout {
        spacing: 14

        Repeater {
            model: [16, 24, 32, 64, 128]

            RowLayout {
                id: pair

                required property int modelData

                Layout.alignment: Qt.AlignBottom
                spacing: 4

                MarkDrawing {
                    size: pair.modelData
                    style: Theme.dark ? "black" : "white"
                }

                BotAvatar {
                    size: pair.modelData
                }
            }
        }
    }

    Caption {
        text: "menu-bar glyph: 18 and 54, shown and dimmed, in the label colour and in black"
    }

    RowLayout {
        spacing: 14

        Repeater {
            model: [18, 54]

            RowLayout {
                id: glyphs

                required property int modelData

                Layout.alignment: Qt.AlignBottom
                spacing: 8

                MenuBarGlyph {
                    size: glyphs.modelData
                    color: Theme.foreground
                }

                MenuBarGlyph {
                    size: glyphs.modelData
                    color: Theme.foreground
                    dimmed: true
                }

                Rectangle {
                    implicitWidth: glyphs.modelData + 8
                    implicitHeight: glyphs.modelData + 8
                    color: "white"

                    MenuBarGlyph {
                        anchors.centerIn: parent
                        size: glyphs.modelData
                    }
                }
            }
        }
    }
}
