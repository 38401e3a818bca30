pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The home page's recent requests, newest first, under a heading with the speaking help, the
// privacy note (whole when it fits, else the lock and its info button) and "clear"; an empty
// card when there are none. The rows change in place as records come and go.
ColumnLayout {
    id: root

    readonly property bool empty: ModelView.activity.count === 0
    // How many chunks of rows, from the top, are made: the first screen's come with the page and
    // the rest one a frame after, so that the page opens at once with the longest list.
    property int shownChunks: 1

    // "clear" was pressed: the page asks for a confirmation.
    signal clearAsked

    objectName: "activity"
    spacing: 8

    RowLayout {
        id: header

        // The title's width on one line, with its help button.
        readonly property real titleWidth: titleMetrics.advanceWidth + (root.empty ? 0 : speakHelp.implicitWidth + 2)
        // The width the privacy note may take beside the title and the button.
        readonly property real noteRoom: header.width - header.titleWidth - 12 - (clear.visible ? clear.implicitWidth + 12 : 0)
        // The note's text shows only where it fits with the lock, the info button and their gaps.
        readonly property bool fullNote: fullNote.implicitWidth + lock.implicitWidth + privacyMore.implicitWidth
                                         + 2 * note.spacing <= header.noteRoom

        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        spacing: 12

        TextMetrics {
            id: titleMetrics

            font: title.font
            text: title.text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBaseline
            // The heading's baseline, with or without the help button beside it (the row puts its
            // items' baselines on the deepest one).
            baselineOffset: Math.max(title.baselineOffset, speakHelp.visible ? speakHelp.baselineOffset : 0)
            spacing: 2

            Text {
                id: title

                objectName: "activityTitle"
                Layout.alignment: Qt.AlignBaseline
                // One line: the privacy note gives way first.
                Layout.minimumWidth: implicitWidth
                text: ModelView.tr.text("activityTitle")
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.foreground
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            SpeakHelp {
                id: speakHelp

                objectName: "speakHelp"
                Layout.alignment: Qt.AlignBaseline
                visible: !root.empty
            }

            Item {
                Layout.fillWidth: true
            }
        }

        RowLayout {
            id: note

            objectName: "privacyNote"
            Layout.alignment: Qt.AlignBaseline
            baselineOffset: Math.max(lock.baselineOffset, fullNote.visible ? fullNote.baselineOffset : 0,
                                     privacyMore.baselineOffset)
            spacing: 6

            HoverHandler {
                id: noteHover
            }

            HelpTip {
                parent: note
                text: ModelView.tr.text("privacyShort")
                visible: !header.fullNote && noteHover.hovered
            }

            Symbol {
                id: lock

                Layout.alignment: Qt.AlignBaseline
                name: "lock.fill"
                size: 10
                color: Theme.muted
            }

            Text {
                id: fullNote

                objectName: "privacyShort"
                Layout.alignment: Qt.AlignBaseline
                visible: header.fullNote
                text: ModelView.tr.text("privacyShort")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                maximumLineCount: 1
            }

            InfoButton {
                id: privacyMore

                objectName: "privacyMore"
                Layout.alignment: Qt.AlignBaseline
                label: ModelView.tr.text("privacyMore")
                text: ModelView.tr.text("activityNote")
            }
        }

        ActionButton {
            id: clear

            objectName: "clear"
            Layout.alignment: Qt.AlignVCenter
            visible: !root.empty
            flat: true
            text: ModelView.tr.text("clear")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.clearAsked()
            onClicked: root.clearAsked()
        }
    }

    ActivityRowsModel {
        id: allRows
    }

    // The rows in chunks that keep their rows: a new record relays its chunk and the one that
    // loses the oldest, not every row.
    RowChunksModel {
        id: chunks

        source: allRows
    }

    // The chunks a screen holds come with the page; the rest follow one a frame.
    Timer {
        interval: 16
        repeat: true
        running: root.shownChunks < chunks.count
        onTriggered: root.shownChunks = root.shownChunks + 1
    }

    // One pointer watch and one tooltip for all the rows: the row under the pointer shows its
    // details and offers its texts for selection.
    ChunkStack {
        id: stack

        property ActivityRow hoveredRow: null

        objectName: "rows"
        Layout.fillWidth: true
        visible: !root.empty
        order: chunks.order
        spacing: 8

        HoverHandler {
            id: rowsHover

            onPointChanged: stack.hoveredRow = rowsHover.hovered ? stack.rowAt(rowsHover.point.position.x, rowsHover.point.position.y) : null
            onHoveredChanged: if (!rowsHover.hovered) stack.hoveredRow = null
        }

        Repeater {
            model: chunks

            Column {
                id: chunk

                required property int index
                required property bool live
                required property int place
                required property RowChunk rows
                // The rows once the chunk's turn has come, kept from then on: a new chunk at the
                // top moves this one a place down, not back behind the chunks still to come.
                property RowChunk made

                ChunkStack.slot: chunk.index
                width: stack.width
                visible: chunk.live
                // Rows stand as far apart inside a chunk as across two.
                spacing: stack.spacing

                Binding on made {
                    when: chunk.place < root.shownChunks
                    value: chunk.rows
                    restoreMode: Binding.RestoreNone
                }

                Repeater {
                    model: chunk.made

                    ActivityRow {
                        id: row

                        width: chunk.width
                        hovered: stack.hoveredRow === row
                    }
                }
            }
        }

        // The row at a point of the stack, or null.
        function rowAt(x: real, y: real): ActivityRow {
            const chunk = stack.childAt(x, y);
            return chunk ? chunk.childAt(x - chunk.x, y - chunk.y) as ActivityRow : null;
        }
    }

    HelpTip {
        objectName: "rowDetails"
        parent: stack.hoveredRow ?? root
        text: stack.hoveredRow ? stack.hoveredRow.details : ""
        visible: stack.hoveredRow !== null && text !== ""
    }

    Rectangle {
        objectName: "emptyActivity"
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        visible: root.empty
        implicitHeight: emptyState.implicitHeight + 32
        radius: 12
        color: Theme.card

        EmptyState {
            id: emptyState

            anchors.centerIn: parent
            width: parent.width - 32
            title: ModelView.tr.text("emptyActivity")
            symbol: "waveform"
            note: ModelView.tr.text("emptyActivityNote")
        }
    }
}
