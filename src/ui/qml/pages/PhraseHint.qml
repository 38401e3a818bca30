import QtQuick
import QtQuick.Layouts
import Velmora

// Advice on the spoken name: a light bulb, a short hint and, when the model has a better name, a
// button that takes it over.
RowLayout {
    id: root

    // The hint, already looked up.
    required property string text
    // A suggested name; empty for none.
    property string alternative: ""

    // The user takes the suggested name over.
    signal use(string name)

    Layout.fillWidth: true
    Layout.leftMargin: 12
    Layout.rightMargin: 12
    spacing: 8

    Symbol {
        name: "lightbulb"
        size: 12
        color: Theme.warning
    }

    Text {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.muted
    }

    ActionButton {
        visible: root.alternative !== ""
        text: ModelView.tr.fmt("useName", {name: root.alternative})
        font.pixelSize: 12
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
        onClicked: root.use(root.alternative)
    }
}
