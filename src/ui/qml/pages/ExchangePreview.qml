pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// A dark, phone-like panel showing the spoken exchange of a Shortcut as chat bubbles: the user's
// lines in blue at the trailing side, Siri's in grey at the leading side beside the orb, pressed
// to the bottom of a panel at least 150 high. A bubble is its place and its words: new words
// bring a new bubble and the old one leaves. Dark whatever the appearance; the bubbles move the
// same under Reduce Motion.
Rectangle {
    id: root

    // The exchange in speaking order; roles user (bool), text, first (the opening line said to Siri).
    required property var lines
    // All the lines' words, for accessibility.
    required property string spoken

    Layout.fillWidth: true
    implicitHeight: Math.max(150, list.contentHeight + 52)
    radius: 20
    clip: true
    gradient: Gradient {
        GradientStop {
            position: 0
            color: "#18181b"
        }
        GradientStop {
            position: 1
            color: "black"
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: root.spoken

    Behavior on implicitHeight {
        NumberAnimation {
            duration: 250
            easing.type: Easing.OutQuad
        }
    }

    ListView {
        id: list

        x: 26
        width: root.width - 52
        y: root.height - 26 - height
        height: contentHeight
        interactive: false
        spacing: 14
        model: root.lines
        Accessible.ignored: true

        add: Transition {
            NumberAnimation {
                property: "appear"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.OutQuad
            }
        }
        remove: Transition {
            NumberAnimation {
                property: "leave"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.OutQuad
            }
        }
        displaced: Transition {
            NumberAnimation {
                property: "y"
                duration: 250
                easing.type: Easing.OutQuad
            }
        }

        delegate: Item {
            id: line

            required property bool user
            required property string text
            required property bool first
            // 0 → 1 as the bubble comes; 0 → 1 as it goes.
            property real appear: 1
            property real leave: 0

            width: ListView.view.width
            implicitHeight: bubble.height
            height: implicitHeight
            opacity: line.appear * (1 - line.leave)

            Item {
                id: bubble

                // Rises 6 as it comes; Siri's sinks 6 as it goes.
                y: (1 - line.appear) * 6 + (line.user ? 0 : line.leave * 6)
                x: line.user ? line.width - width : orb.width + 8
                width: Math.min(words.implicitWidth, line.width - 40 - (line.user ? 0 : orb.width + 8)) + 32
                height: words.height + 20

                Bubble {
                    anchors.fill: parent
                    color: line.user ? "#0a84ff" : Qt.rgba(1, 1, 1, 0.12)
                    topLeft: 21
                    topRight: 21
                    bottomLeft: line.user ? 21 : 6
                    bottomRight: line.user ? 6 : 21
                }

                Text {
                    id: words

                    x: 16
                    y: 10
                    width: bubble.width - 32
                    text: line.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: line.first ? 20 : 16
                    font.weight: line.first ? Font.Medium : Font.Normal
                    color: line.user ? "white" : Qt.rgba(1, 1, 1, 0.9)
                }
            }

            // Beside Siri's bubble, on its bottom line.
            SiriOrb {
                id: orb

                visible: !line.user
                y: bubble.y + bubble.height - height
                size: 28
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
}
