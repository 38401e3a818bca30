import QtQuick
import QtQuick.Layouts
import Velmora

// The install guide's first step: the Downloads folder with the downloaded archive. The pointer
// glides onto the archive and clicks it twice, and the app comes out beside it.
Item {
    id: root

    // Whether the scene plays its script (false under Reduce Motion: it shows its last frame).
    required property bool play
    // Where the pointer's tip is, in the window's content area.
    property point pointer: Qt.point(150, 70)
    property bool click: false
    property bool opened: false
    readonly property alias script: script

    implicitWidth: 340
    implicitHeight: 180

    BeatScript {
        id: script

        play: root.play

        Beat {
            delay: 0.4
            curve: Motion.easeInOut(0.8)
            onRun: root.pointer = Qt.point(112, 64)
        }

        Beat {
            delay: 0.9
            curve: Motion.easeOut(0.15)
            onRun: root.click = true
        }

        Beat {
            delay: 0.9
            curve: Motion.spring(0.45, 0.75)
            onRun: root.opened = true
        }
    }

    MiniWindow {
        anchors.centerIn: parent
        width: 340
        height: 180
        title: ModelView.tr.text("macDownloads")

        RowLayout {
            anchors.centerIn: parent
            spacing: 46

            FinderItem {
                objectName: "archive"
                name: "Velmora.zip"
                selected: root.click

                Symbol {
                    anchors.centerIn: parent
                    name: "doc.zipper"
                    size: 34
                    color: Theme.muted
                }
            }

            // In its place from the first frame, invisible and at half size, so nothing moves
            // when it shows.
            FinderItem {
                objectName: "app"
                name: "Velmora"
                scale: root.opened ? 1 : 0.5
                opacity: root.opened ? 1 : 0

                Behavior on scale {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                Behavior on opacity {
                    enabled: Motion.tx.animates

                    TxAnimation {}
                }

                VelmoraIcon {
                    anchors.centerIn: parent
                    size: 42
                }
            }
        }

        ClickRipple {
            objectName: "click"
            at: Qt.point(110, 66)
            size: 30
            count: 2
            shown: root.click
            play: root.play
        }

        ScenePointer {
            at: root.pointer
        }
    }
}
