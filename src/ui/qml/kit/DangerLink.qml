import QtQuick
import QtQuick.Templates as T
import Velmora

// A small grey text link that turns red under the pointer, for a destructive action. It never
// wraps and is never underlined.
T.AbstractButton {
    id: root

    required property string title

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    text: root.title
    font.pixelSize: 12
    Accessible.role: Accessible.Button
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()

    contentItem: Text {
        text: root.title
        textFormat: Text.PlainText
        font: root.font
        color: root.hovered ? Theme.destructive : Theme.muted
        maximumLineCount: 1
    }
}
