import QtQuick
import QtQuick.Layouts
import Velmora

// Chips at a wide and a narrow width (wrapping), with no choices, and a glide hover rail with its
// highlight on the second item.
Gallery {
    Caption {
        text: "Chips, 640 wide"
    }

    Chips {
        Layout.fillWidth: false
        Layout.preferredWidth: 640
        label: ModelView.tr.text("phrase")
        items: ["What's the weather?", "Summarise my mail", "Translate this", "Set a timer", "Tell me a joke"]
    }

    Caption {
        text: "Chips, 260 wide (wraps)"
    }

    Chips {
        Layout.fillWidth: false
        Layout.preferredWidth: 260
        label: ModelView.tr.text("phrase")
        items: ["What's the weather?", "Summarise my mail", "Translate this", "Set a timer", "Tell me a joke"]
    }

    Caption {
        text: "Chips, no choices"
    }

    Chips {
        Layout.fillWidth: false
        Layout.preferredWidth: 260
        label: ModelView.tr.text("phrase")
        items: []
    }

    Caption {
        text: "Glide hover rail, pointer on the second item"
    }

    GlideHover {
        id: rail

        Layout.preferredWidth: 180
        radius: 8
        Component.onCompleted: rail.tracker.hover(Qt.point(90, 46))

        ColumnLayout {
            width: parent.width
            spacing: 2

            Repeater {
                model: ["Account", "Bot", "Shortcut", "Help"]

                Text {
                    required property string modelData

                    Layout.fillWidth: true
                    Glide.key: modelData
                    padding: 8
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.foreground
                }
            }
        }
    }
}
