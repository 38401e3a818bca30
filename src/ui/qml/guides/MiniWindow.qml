import QtQuick
import Velmora

// A small drawing of a desktop window in the guides: the three window buttons in a 24-point title
// bar with an optional centred title, over the content area, which the scenes lay out from its
// top-left corner. Size it with width and height.
Item {
    id: root

    // The title, already translated; "" for none.
    property string title: ""
    // What the window shows under its title bar.
    default property alias content: contentArea.data
    // The content area, for the scenes' pieces that draw to its corners.
    readonly property alias contentArea: contentArea

    Accessible.ignored: true

    SoftShadow {
        anchors.fill: face
        anchors.margins: -spread
        radius: 11
        blur: 12
        offsetY: 5
        color: Qt.rgba(0, 0, 0, 0.16)
    }

    Rectangle {
        id: face

        anchors.fill: parent
        radius: 11
        color: Theme.window
        antialiasing: true
    }

    Repeater {
        model: GuideColors.windowButtons

        delegate: Rectangle {
            required property int index
            required property color modelData

            x: 9 + index * (7 + 5)
            y: (24 - 7) / 2
            width: 7
            height: 7
            radius: 3.5
            color: modelData
            antialiasing: true
        }
    }

    Text {
        x: 9
        width: root.width - 18
        height: 24
        visible: root.title !== ""
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: Theme.muted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    Item {
        id: contentArea

        y: 24
        width: root.width
        height: root.height - 24
    }

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: "transparent"
        border.width: 0.5
        border.color: Theme.border
        antialiasing: true
    }
}
