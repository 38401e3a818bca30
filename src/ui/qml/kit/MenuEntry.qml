import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// An item of a MoreMenu: its text after an optional symbol, highlighted under the pointer; red
// when destructive.
T.MenuItem {
    id: root

    // A destructive action: its text is red.
    property bool destructive: false
    // The symbol before the text; none when empty.
    property string symbol: ""

    implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    topPadding: 4
    bottomPadding: 4
    leftPadding: 10
    rightPadding: 10
    font.pixelSize: 13
    opacity: enabled ? 1 : 0.5

    contentItem: RowLayout {
        spacing: 6

        Symbol {
            visible: root.symbol !== ""
            // Any known name while hidden, so that no placeholder warning comes.
            name: root.symbol !== "" ? root.symbol : "ellipsis"
            size: 12
            color: label.color
        }

        Text {
            id: label

            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.highlighted ? Theme.onPrimary : root.destructive ? Theme.destructive : Theme.foreground
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    background: Rectangle {
        radius: 4
        color: root.highlighted ? Theme.primary : "transparent"
    }
}
