import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// A link in the accent colour with an optional small symbol 4 after its text, underlined (symbol
// too) under the pointer.
T.AbstractButton {
    id: root

    required property string title
    // The symbol after the text; none when empty.
    property string symbol: ""

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    text: root.title
    font.pixelSize: 13
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()

    contentItem: Item {
        implicitWidth: line.implicitWidth
        implicitHeight: line.implicitHeight + 2
        baselineOffset: caption.baselineOffset

        RowLayout {
            id: line

            spacing: 4

            Text {
                id: caption

                Layout.alignment: Qt.AlignBaseline
                text: root.title
                textFormat: Text.PlainText
                font: root.font
                color: Theme.primary
            }

            Symbol {
                Layout.alignment: Qt.AlignBaseline
                visible: root.symbol !== ""
                name: root.symbol !== "" ? root.symbol : "link"
                size: root.font.pixelSize * 0.75
                color: Theme.primary
            }
        }

        Rectangle {
            visible: root.hovered
            x: 0
            y: caption.baselineOffset + 2
            width: line.implicitWidth
            height: 1
            color: Theme.primary
        }
    }
}
