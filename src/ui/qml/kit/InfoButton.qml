import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// The small information button (a circled i, 16 by 22): a click opens a popover under it with a
// paragraph of explanation and optionally a link; a press elsewhere or Escape closes it.
Item {
    id: root

    // The tooltip and the accessible name: what is explained.
    required property string label
    // The explanation, shown as given; it can be selected and copied.
    required property string text
    // The link under the explanation; none when the title is empty. Only web addresses open.
    property string linkTitle: ""
    property url linkUrl
    // Whether the popover shows.
    property bool open: false

    implicitWidth: 16
    implicitHeight: 22
    baselineOffset: height / 2 + 0.36 * 13
    onOpenChanged: root.open ? popover.open() : popover.close()

    T.AbstractButton {
        id: button

        anchors.fill: parent
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.label
        Accessible.onPressAction: root.open = !root.open
        onClicked: root.open = !root.open

        contentItem: Symbol {
            name: "info.circle"
            size: 13
            color: button.hovered || root.open ? Theme.foreground : Theme.muted
        }
    }

    HelpTip {
        parent: button
        text: root.label
        visible: button.hovered && !root.open && root.label !== ""
    }

    Popover {
        id: popover

        objectName: "popover"

        parent: button
        onClosed: root.open = false

        contentItem: ColumnLayout {
            spacing: 8

            TextEdit {
                Layout.fillWidth: true
                text: root.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 12
                color: Theme.foreground
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
            }

            Text {
                objectName: "link"
                visible: root.linkTitle !== ""
                text: root.linkTitle
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.primary
                Accessible.role: Accessible.Link
                Accessible.name: root.linkTitle
                Accessible.onPressAction: Links.open(root.linkUrl)

                TapHandler {
                    onTapped: Links.open(root.linkUrl)
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
