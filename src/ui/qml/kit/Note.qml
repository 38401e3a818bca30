import QtQuick
import QtQuick.Layouts
import Velmora

// A line of small secondary text between cards; it wraps and is never cut.
Text {
    Layout.fillWidth: true
    leftPadding: 12
    rightPadding: 12
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.muted
    wrapMode: Text.Wrap
}
