import QtQuick
import QtQuick.Layouts
import Velmora

// A compact capsule label in a status tone, optionally led by a dot; always as wide as its text.
Rectangle {
    id: root

    required property string text
    // A BadgeStyle.
    required property int style
    // Whether a dot leads the text.
    property bool dot: false

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 6
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    Layout.maximumHeight: implicitHeight
    radius: height / 2
    color: tone.badgeFill
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    ToneRules {
        id: tone

        style: root.style
    }

    RowLayout {
        id: content

        anchors.centerIn: parent
        spacing: 5

        Rectangle {
            visible: root.dot
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: tone.fg
        }

        Text {
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: tone.fg
            maximumLineCount: 1
        }
    }
}
