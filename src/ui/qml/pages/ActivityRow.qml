import QtQuick
import QtQuick.Layouts
import Velmora

// One request of the home page's activity list: what was asked (or the Shortcut's name, muted,
// when the question was not kept), the outcome's badge unless it was answered, what was spoken
// (three lines until unfolded) or why nothing was, and the time with its details on one line.
// Every text from outside is shown as plain text. Hovering the row shows its details.
// A folded answer that needs more than three lines is cut with an ellipsis and can be selected
// once unfolded; a shorter one can be selected as it stands.
Item {
    id: root

    required property string recordId
    required property string header
    required property string headerSuffix
    required property bool headerMuted
    required property bool badgeShown
    required property string badgeText
    required property int badgeStyle
    required property string meta
    required property string details
    // "none", "note" or "answer".
    required property string body
    required property string note
    required property string answer
    required property string partial

    // The whole answer shows; kept as long as the list keeps the row.
    property bool expanded: false
    // A fold or unfold is under way.
    property bool folding: false
    readonly property bool foldable: full.lineCount > 3 || root.expanded

    implicitHeight: column.implicitHeight + 20
    Accessible.role: Accessible.ListItem
    Accessible.name: root.header + root.headerSuffix
    Accessible.description: root.details

    HoverHandler {
        id: hover
    }

    HelpTip {
        parent: root
        text: root.details
        visible: hover.hovered && root.details !== ""
    }

    ColumnLayout {
        id: column

        x: 12
        y: 10
        width: root.width - 24
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextEdit {
                id: question

                objectName: "header"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                text: root.header + root.headerSuffix
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                font.weight: Font.Medium
                color: root.headerMuted ? Theme.muted : Theme.foreground
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                onTextChanged: suffixTint.apply()
            }

            TailTint {
                id: suffixTint

                document: question.textDocument
                length: root.headerSuffix.length
                color: Theme.muted
            }

            Badge {
                objectName: "badge"
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 8
                visible: root.badgeShown
                text: root.badgeText
                style: root.badgeStyle
                dot: true
            }
        }

        Text {
            objectName: "note"
            Layout.fillWidth: true
            visible: root.body === "note"
            text: root.note
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.muted
            wrapMode: Text.Wrap
        }

        // The answer: cut to three lines while folded and longer; else whole and selectable.
        Item {
            id: answerBox

            readonly property bool whole: root.expanded || full.lineCount <= 3

            objectName: "answer"
            Layout.fillWidth: true
            visible: root.body === "answer"
            implicitHeight: answerBox.whole ? full.implicitHeight : folded.implicitHeight

            Text {
                id: folded

                width: parent.width
                visible: !answerBox.whole
                text: root.answer
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.muted
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }

            // Laid out while hidden too: its lines tell whether the answer needs folding. Clipped
            // to the box, so that it takes no clicks below it.
            Item {
                width: parent.width
                height: answerBox.height
                clip: true

                TextEdit {
                    id: full

                    width: parent.width
                    opacity: answerBox.whole ? 1 : 0
                    enabled: answerBox.whole
                    text: root.answer
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 13
                    color: Theme.muted
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                }
            }

            // Only a fold or unfold animates, never the row's first layout or a new width.
            Behavior on implicitHeight {
                enabled: root.folding

                NumberAnimation {
                    duration: 200
                    easing.type: Easing.OutQuad
                    onFinished: root.folding = false
                }
            }
        }

        QuietLink {
            objectName: "fold"
            visible: root.body === "answer" && root.foldable
            title: ModelView.tr.text(root.expanded ? "showLess" : "showMore")
            font.pixelSize: 12
            onClicked: {
                root.folding = true;
                root.expanded = !root.expanded;
            }
        }

        Text {
            objectName: "partial"
            Layout.fillWidth: true
            visible: root.body === "answer" && root.partial !== ""
            text: root.partial
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.muted
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "meta"
            Layout.fillWidth: true
            text: root.meta
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.tertiary
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
    }
}
