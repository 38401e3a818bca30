import QtQuick
import QtQuick.Layouts
import Velmora

// One fact of the help page: a white symbol on a small tile of the fact's colour, the fact's title
// and an information button that explains it.
Row {
    id: root

    // The symbol's name.
    required property string symbol
    // The tile's colour: a system colour of the theme.
    required property color tint
    required property string title
    // The explanation in the information popover.
    required property string info

    Rectangle {
        implicitWidth: 22
        implicitHeight: 22
        radius: 6
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.lighter(root.tint, 1.25)
            }

            GradientStop {
                position: 1
                color: root.tint
            }
        }

        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: 11
            color: "white"
        }
    }

    InlineInfo {
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.rightMargin: 8
        label: Text {
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
            wrapMode: Text.Wrap
        }
        info: InfoButton {
            objectName: "info"
            label: root.title
            text: root.info
        }
    }
}
