import QtQuick
import QtQuick.Layouts
import Velmora

// The outlined card under the Shortcuts list that offers one entry Shortcut, with which the user
// picks any bot by voice. Its button opens the Shortcut page prefilled for it; it makes nothing.
Item {
    id: root

    // The Shortcuts page's presenter, whose makeEntry() the button calls.
    required property ShortcutsPresenter page

    implicitWidth: line.implicitWidth + 24
    implicitHeight: line.implicitHeight + 20
    Layout.fillWidth: true

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Theme.border
    }

    RowLayout {
        id: line

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: 9
            color: Theme.fill

            Symbol {
                anchors.centerIn: parent
                name: "person.2.wave.2"
                size: 15
                color: Theme.muted
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("entryOffer")
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Theme.foreground
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("entryOfferNote")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }

        Item {
            Layout.minimumWidth: 8
        }

        ActionButton {
            objectName: "makeEntry"
            Layout.minimumWidth: 72 + leftPadding + rightPadding
            text: ModelView.tr.text("makeOne")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.page.makeEntry()
            onClicked: root.page.makeEntry()
        }
    }
}
