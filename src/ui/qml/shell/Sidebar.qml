pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The main window's left column: the brand, then a row for each page: home; the four setup steps
// under a heading, numbered, checked once done and dimmed while locked; Shortcuts with the number
// of live ones; settings; help. The shown page's row carries the selection, which moves with the
// page; a lighter highlight glides under the pointer, never over a locked step.
Rectangle {
    id: root

    // The window's rules (the rows, the locked steps).
    required property ShellPresenter shell

    // The user asked for a page; the root view decides where it lands.
    signal navigate(string page)

    color: Theme.card

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + column.y + 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column

            x: 10
            y: 6
            width: parent.width - 20
            spacing: 20

            SidebarBrand {
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.topMargin: 2
            }

            GlideHover {
                objectName: "rail"

                Layout.fillWidth: true
                radius: 8
                disabled: root.shell.locked

                Item {
                    implicitWidth: rows.implicitWidth
                    implicitHeight: rows.implicitHeight
                    width: parent.width

                    // The selection, one element that moves from row to row with the page change.
                    Rectangle {
                        objectName: "selection"

                        readonly property Item row: {
                            for (let i = 0; i < entries.count; ++i) {
                                const entry = entries.itemAt(i) as SidebarEntry;
                                if (entry && entry.current)
                                    return entry;
                            }
                            return null;
                        }

                        visible: row !== null
                        x: 0
                        y: row ? row.y : 0
                        width: parent.width
                        height: row ? row.height : 0
                        radius: 8
                        color: Theme.active

                        Behavior on y {
                            enabled: Motion.tx.animates

                            TxAnimation {}
                        }
                    }

                    ColumnLayout {
                        id: rows

                        width: parent.width
                        spacing: 1

                        Repeater {
                            id: entries

                            model: root.shell.rows

                            SidebarEntry {
                                Layout.fillWidth: true
                                onNavigate: page => root.navigate(page)
                            }
                        }
                    }
                }
            }
        }
    }
}
