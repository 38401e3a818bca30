import QtQuick
import QtQuick.Layouts
import Velmora

// One line of small muted text saying that Shortcuts will be signed with the system's tool, with
// a seal before it. Its caller decides whether it shows (while signing is not yet consented to).
RowLayout {
    id: root

    Layout.fillWidth: true
    Layout.topMargin: 6
    spacing: 6

    Symbol {
        Layout.alignment: Qt.AlignBaseline
        name: "checkmark.seal"
        size: 12
        color: Theme.muted
    }

    Text {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignBaseline
        text: ModelView.tr.text("signConsent")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.muted
        wrapMode: Text.Wrap
    }
}
