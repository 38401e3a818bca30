import QtQuick
import Velmora

// A label on the phone's screen: the text as given, at most two lines, each centred, cut at the
// end of the second. Give it a width: it wraps within it and takes the height of its lines.
Text {
    id: root

    // The font size (rounded to whole pixels) and weight.
    property real size: 11
    property int weight: Font.Normal

    textFormat: Text.PlainText
    font.pixelSize: Math.round(root.size)
    font.weight: root.weight
    color: Theme.foreground
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignHCenter
    Accessible.ignored: true
}
