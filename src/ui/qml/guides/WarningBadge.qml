import QtQuick
import Velmora

// The warning triangle in its many-coloured form: a yellow triangle with a dark exclamation mark.
Item {
    id: root

    // The symbol's font size.
    property real size: 15

    implicitWidth: mark.implicitWidth
    implicitHeight: mark.implicitHeight
    Accessible.ignored: true

    // Seen only through the glyph's cut-out exclamation mark.
    Rectangle {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: root.height * 0.08
        width: root.width * 0.3
        height: root.height * 0.5
        color: GuideColors.warningMark
    }

    Symbol {
        id: mark

        name: "exclamationmark.triangle.fill"
        size: root.size
        color: GuideColors.warningFill
    }
}
