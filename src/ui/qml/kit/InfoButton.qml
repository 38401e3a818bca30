import QtQuick
import QtQuick.Layouts
import Velmora

// The small information button (a circled i, 16 by 22): a click opens a popover under it with a
// paragraph of explanation and optionally a link; a press elsewhere or Escape closes it.
PopoverButton {
    id: root

    // The explanation, shown as given; it can be selected and copied.
    required property string text
    // The link under the explanation; none when the title is empty. Only web addresses open.
    property string linkTitle: ""
    property url linkUrl

    symbol: "info.circle"

    content: ColumnLayout {
        spacing: 8

        TextEdit {
            objectName: "explanation"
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
