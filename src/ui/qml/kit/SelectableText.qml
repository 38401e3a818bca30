import QtQuick
import Velmora

// A wrapping plain text that can be selected and copied, cheap enough for long lists: a light
// Text draws it, and a TextEdit takes its place while the caller says the pointer is near or a
// selection is held. An optional `tail` follows the text on its last line in its own colour. With a
// line limit the text is cut with an ellipsis; a cut text is not offered for selection.
Item {
    id: root

    required property string text
    // Drawn after the text, in `tailColor`; none when empty.
    property string tail: ""
    property color color: Theme.foreground
    property color tailColor: Theme.muted
    property real pixelSize: 13
    property int weight: Font.Normal
    // The pointer is over the text or the view holding it: offer the selectable copy.
    property bool near: false
    // The most lines shown; the rest is cut with an ellipsis.
    property int maximumLineCount: 100000
    // Part of the text is cut off by the line limit.
    readonly property bool truncated: plain.truncated
    // The selectable copy is shown.
    readonly property bool selectable: edit.active

    implicitWidth: plain.implicitWidth
    implicitHeight: plain.implicitHeight

    Text {
        id: plain

        width: root.width
        opacity: edit.active ? 0 : 1
        text: root.text + root.tail
        textFormat: Text.PlainText
        font.pixelSize: root.pixelSize
        font.weight: root.weight
        color: root.color
        wrapMode: Text.Wrap
        maximumLineCount: root.maximumLineCount
        elide: Text.ElideRight
    }

    Loader {
        id: edit

        width: root.width
        active: !plain.truncated && (root.tail !== "" || root.near || (edit.item !== null && (edit.item as TextEdit).selectedText !== ""))

        // Made by the Loader in this file's context, where the outer ids resolve.
        // qmllint disable unqualified
        sourceComponent: TextEdit {
            id: copy

            width: root.width
            text: root.text + root.tail
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: root.pixelSize
            font.weight: root.weight
            color: root.color
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            onTextChanged: tint.apply()

            TailTint {
                id: tint

                document: copy.textDocument
                length: root.tail.length
                color: root.tailColor
            }
        }
        // qmllint enable unqualified
    }
}
