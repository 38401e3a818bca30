import QtQuick
import Velmora

// One capsule of Chips: its text in an outlined capsule 26 high; the whole capsule takes the click
// and the gliding highlight, under its text as key.
Item {
    id: root

    // The choice shown, also its key in the highlight.
    required property string text

    // The capsule was clicked.
    signal clicked

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    baselineOffset: label.y + label.baselineOffset
    Glide.key: root.text
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()

    Text {
        id: label

        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.foreground
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }

    TapHandler {
        onTapped: root.clicked()
    }
}
