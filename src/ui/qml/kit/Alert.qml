import QtQuick
import QtQuick.Layouts
import Velmora

// A confirmation over the window: a title, a message, optional details (a picture, a check box)
// and the caller's buttons at the trailing edge, leading first (cancel first). Return presses `returnButton` when one is given (never a
// destructive one), and does nothing otherwise; Escape dismisses it.
Sheet {
    id: root

    required property string title
    property string message: ""
    // The button Return presses; none: Return does nothing.
    property ActionButton returnButton: null
    // The buttons.
    default property alias buttons: bar.content
    // Views between the message and the buttons, stacked; none adds nothing.
    property alias details: detailsBox.data

    padding: 20

    contentItem: ColumnLayout {
        spacing: 8
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.title
        focus: true
        Keys.onReturnPressed: if (root.returnButton) root.returnButton.clicked()
        Keys.onEnterPressed: if (root.returnButton) root.returnButton.clicked()

        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 300
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.foreground
            wrapMode: Text.Wrap
        }

        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: 300
            visible: root.message !== ""
            text: root.message
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.muted
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            id: detailsBox

            Layout.topMargin: 4
            Layout.maximumWidth: 300
            visible: children.length > 0
            spacing: 8
        }

        ActionBar {
            id: bar

            Layout.topMargin: 8
            Layout.minimumWidth: 300
        }
    }
}
