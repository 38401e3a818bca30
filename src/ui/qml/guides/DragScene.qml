import QtQuick
import QtQuick.Layouts
import Velmora

// The install guide's second step: the Downloads folder with a sidebar. The app's icon is picked
// up, carried onto Applications in the sidebar and dropped there.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // How far the carried icon has moved.
    property size drag: Qt.size(0, 0)
    property bool lifted: false
    property bool dropped: false
    readonly property alias script: script

    implicitWidth: 380
    implicitHeight: 190

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.5
            curve: Motion.easeOut(0.25)
            onRun: root.lifted = true
        }

        Beat {
            delay: 0.25
            curve: Motion.easeInOut(1.1)
            onRun: root.drag = Qt.size(-158, -36)
        }

        Beat {
            delay: 1.3
            curve: Motion.easeIn(0.3)
            onRun: root.dropped = true
        }
    }

    // A place in the sidebar: white on the accent colour as the drop's target, else its symbol in
    // the accent colour on nothing, or on the selection's grey.
    component Place: Rectangle {
        id: place

        required property string symbol
        required property string title
        property bool selected: false
        property bool target: false

        Layout.fillWidth: true
        implicitHeight: Math.max(20, placeRow.implicitHeight)
        radius: 5
        color: place.target ? Theme.primary : place.selected ? Theme.active : "transparent"
        antialiasing: true

        Behavior on color {
            enabled: Motion.tx.animates

            TxColorAnimation {}
        }

        RowLayout {
            id: placeRow

            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 6

            Symbol {
                name: place.symbol
                size: 10
                color: place.target ? Theme.onPrimary : Theme.primary
            }

            Text {
                Layout.fillWidth: true
                text: place.title
                textFormat: Text.PlainText
                font.pixelSize: 10
                // Folder names are the system's own and cannot be shortened: a long one shrinks a little first.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                color: place.target ? Theme.onPrimary : Theme.foreground
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }

    // A sidebar row standing for another place.
    component Other: RowLayout {
        id: other

        required property string symbol
        required property real barWidth

        Layout.leftMargin: 6
        spacing: 6

        Symbol {
            name: other.symbol
            size: 10
            color: Theme.primary
        }

        TextBar {
            implicitWidth: other.barWidth
        }
    }

    MiniWindow {
        anchors.centerIn: parent
        width: 380
        height: 190
        title: ModelView.tr.text("macDownloads")

        SidebarBackground {
            width: 128
            height: parent.height
        }

        ColumnLayout {
            x: 8
            y: 8
            width: 128 - 16
            spacing: 6

            Place {
                objectName: "downloads"
                symbol: "arrow.down.circle"
                title: ModelView.tr.text("macDownloads")
                selected: !root.lifted && !root.dropped
            }

            Place {
                objectName: "applications"
                symbol: "square.grid.2x2"
                title: ModelView.tr.text("macApplications")
                target: root.lifted
            }

            Other {
                symbol: "menubar.dock.rectangle"
                barWidth: 40
            }

            Other {
                symbol: "doc"
                barWidth: 52
            }
        }

        Item {
            id: folder

            x: 128
            width: parent.width - 128
            height: parent.height

            FinderItem {
                objectName: "app"
                anchors.centerIn: parent
                name: "Velmora"
                opacity: root.dropped ? 0.35 : 1

                Behavior on opacity {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                VelmoraIcon {
                    anchors.centerIn: parent
                    size: 42
                }
            }

            // The icon in the pointer's hand, over the item until it moves, 8 points higher.
            Item {
                objectName: "carried"
                x: (folder.width - width) / 2 + root.drag.width
                y: (folder.height - height) / 2 + root.drag.height - 8
                width: 46
                height: 46
                opacity: root.lifted && !root.dropped ? 1 : 0

                Behavior on x {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Behavior on y {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Behavior on opacity {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                VelmoraIcon {
                    x: 2
                    y: 2
                    size: 42
                    opacity: 0.75
                    scale: root.dropped ? 0.3 : 0.85

                    Behavior on scale {
                        enabled: Motion.tx.animates

                        TxAnimation {}
                    }
                }

                MacPointer {
                    x: 2 + 22
                    y: 2 + 22
                }
            }
        }
    }
}
