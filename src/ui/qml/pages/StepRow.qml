import QtQuick
import QtQuick.Layouts
import Velmora

// A numbered checklist row: a round marker (a green check when done, else the number, ringed in
// the accent colour while current), the title over an optional note and hint, and an accessory at
// the trailing edge.
Item {
    id: root

    // The step's number, shown while it is not done.
    required property int number
    required property bool done
    // The step the user should do now.
    required property bool current
    // Shown as given; a change cross-fades when made inside an animation transaction.
    required property string title
    // Under the title when not empty; in the warning colour when `warn`.
    property string note: ""
    property bool warn: false
    // Under the note when not empty, read as Markdown (our own texts only, never outside text);
    // its links open in the browser.
    property string hint: ""
    // Views at the trailing edge; none adds nothing.
    default property alias accessory: accessoryBox.data

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 8
    Layout.fillWidth: true

    Row {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter

        Item {
            implicitWidth: 22
            implicitHeight: 22
            Accessible.ignored: true

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: root.done ? Theme.success : "transparent"
                border.width: root.done ? 0 : 1.5
                border.color: root.current ? Theme.primary : Theme.border
            }

            Symbol {
                anchors.centerIn: parent
                visible: root.done
                name: "checkmark"
                size: 11
                color: Theme.onPrimary
            }

            Text {
                anchors.centerIn: parent
                visible: !root.done
                text: root.number.toString()
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: root.current ? Theme.primary : Theme.muted
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            CrossFadeText {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                wrapMode: Text.Wrap
                ink: root.done || root.current ? Theme.foreground : Theme.muted
            }

            Text {
                Layout.fillWidth: true
                visible: root.note !== ""
                text: root.note
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.warn ? Theme.warning : Theme.muted
                wrapMode: Text.Wrap
            }

            Text {
                Layout.fillWidth: true
                visible: root.hint !== ""
                text: StyledMarkdown.from(root.hint)
                textFormat: Text.StyledText
                font.pixelSize: 12
                color: Theme.muted
                linkColor: Theme.primary
                wrapMode: Text.Wrap
                onLinkActivated: link => Links.open(link)
            }
        }

        // At least 8 between the texts and the accessory, besides the row's spacing.
        Item {
            implicitWidth: 8
        }

        Item {
            id: accessoryBox

            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
