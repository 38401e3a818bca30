import QtQuick
import QtQuick.Layouts
import Velmora

// A coloured dot and a short muted text: green when good, orange when not, grey while undecided.
RowLayout {
    id: root

    required property string text
    // A Verdict: Yes, No or Unknown (not decided yet).
    property int ok: Verdict.Unknown

    spacing: 6
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth

    DotRules {
        id: rules

        ok: root.ok
    }

    Rectangle {
        implicitWidth: 7
        implicitHeight: 7
        radius: 3.5
        color: rules.color
    }

    Text {
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.muted
        maximumLineCount: 1
    }
}
