import QtQuick
import Velmora

// One request of the home page's activity list: what was asked (or the Shortcut's name, muted,
// when the question was not kept), the outcome's badge unless it was answered, what was spoken
// (three lines until unfolded) or why nothing was, and the time with its details on one line.
// Every text from outside is shown as plain text; the list shows the row's details as its tooltip.
// Built light, for lists of hundreds: the parts a row lacks are not made, and the selectable copies
// of its texts only under the pointer. A folded answer cut at three lines can be selected once
// unfolded.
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

    // The pointer is over the row (the list tells): its texts can be selected.
    property bool hovered: false
    // The whole answer shows; kept as long as the list keeps the row.
    property bool expanded: false
    // A fold or unfold is under way.
    property bool folding: false
    readonly property bool foldable: root.body === "answer" && (answerText.truncated || root.expanded)

    implicitHeight: column.implicitHeight + 20
    Accessible.role: Accessible.ListItem
    Accessible.name: root.header + root.headerSuffix
    Accessible.description: root.details

    Column {
        id: column

        x: 12
        y: 10
        width: root.width - 24
        spacing: 4

        Item {
            width: column.width
            height: Math.max(question.implicitHeight, badge.implicitHeight)

            SelectableText {
                id: question

                objectName: "header"
                width: parent.width - (badge.active ? badge.implicitWidth + 8 : 0)
                text: root.header
                tail: root.headerSuffix
                near: root.hovered
                weight: Font.Medium
                color: root.headerMuted ? Theme.muted : Theme.foreground
            }

            Loader {
                id: badge

                anchors.right: parent.right
                active: root.badgeShown

                // Made by the Loader in this file's context, where the outer ids resolve.
                // qmllint disable unqualified
                sourceComponent: Badge {
                    objectName: "badge"
                    text: root.badgeText
                    style: root.badgeStyle
                    dot: true
                }
                // qmllint enable unqualified
            }
        }

        Loader {
            active: root.body === "note"
            visible: active

            // Made by the Loader in this file's context, where the outer ids resolve.
            // qmllint disable unqualified
            sourceComponent: Text {
                objectName: "note"
                width: column.width
                text: root.note
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            // qmllint enable unqualified
        }

        // The answer: cut to three lines while folded.
        Item {
            objectName: "answer"
            width: column.width
            height: answerText.implicitHeight
            visible: root.body === "answer"
            clip: root.folding

            SelectableText {
                id: answerText

                width: parent.width
                text: root.body === "answer" ? root.answer : ""
                color: Theme.muted
                near: root.hovered
                maximumLineCount: root.expanded ? 100000 : 3
            }

            // Only a fold or unfold animates, never the row's first layout or a new width.
            Behavior on height {
                enabled: root.folding

                NumberAnimation {
                    duration: 200
                    easing.type: Easing.OutQuad
                    onFinished: root.folding = false
                }
            }
        }

        Loader {
            active: root.foldable
            visible: active

            // Made by the Loader in this file's context, where the outer ids resolve.
            // qmllint disable unqualified
            sourceComponent: QuietLink {
                objectName: "fold"
                title: ModelView.tr.text(root.expanded ? "showLess" : "showMore")
                font.pixelSize: 12
                onClicked: {
                    root.folding = true;
                    root.expanded = !root.expanded;
                }
            }
            // qmllint enable unqualified
        }

        Loader {
            active: root.body === "answer" && root.partial !== ""
            visible: active

            // Made by the Loader in this file's context, where the outer ids resolve.
            // qmllint disable unqualified
            sourceComponent: Text {
                objectName: "partial"
                width: column.width
                text: root.partial
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            // qmllint enable unqualified
        }

        Text {
            objectName: "meta"
            width: column.width
            text: root.meta
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.tertiary
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
    }
}
