import QtQuick
import QtQuick.Layouts
import Velmora

// The pieces the guides draw with (a mini window, finder items, text bars, the pointer, the ringed
// button, the warning badge) and a guide player of three steps around a scene made of them.
Gallery {
    pageWidth: 480

    Caption {
        text: "mini window, finder items (one selected), text bars, pointer"
    }

    Item {
        Layout.preferredWidth: 480
        Layout.preferredHeight: 170

        MiniWindow {
            x: 20
            y: 10
            width: 300
            height: 150
            title: ModelView.tr.text("macDownloads")

            RowLayout {
                anchors.centerIn: parent
                spacing: 30

                FinderItem {
                    name: "Velmora.zip"
                    selected: true

                    Symbol {
                        anchors.centerIn: parent
                        name: "doc.zipper"
                        size: 34
                        color: Theme.muted
                    }
                }

                FinderItem {
                    name: "Notes"

                    Symbol {
                        anchors.centerIn: parent
                        name: "doc"
                        size: 34
                        color: Theme.muted
                    }
                }

                ColumnLayout {
                    spacing: 5

                    TextBar {
                        implicitWidth: 60
                    }

                    TextBar {
                        implicitWidth: 40
                    }
                }
            }

            ScenePointer {
                at: Qt.point(90, 60)
            }
        }

        WarningBadge {
            x: 350
            y: 40
            size: 30
        }

        Rectangle {
            x: 350
            y: 100
            width: 100
            height: 22
            radius: 11
            color: Theme.primary

            Highlight {
                itemRadius: 11
                play: false
            }
        }
    }

    Caption {
        text: "guide player, step 1 of 3"
    }

    GuidePlayer {
        Layout.fillWidth: true
        captions: [ModelView.tr.text("guideZip"), ModelView.tr.text("guideDrag"), ModelView.tr.text("guideRuns")]
        stepLabels: ["1", "2", "3"]
        stageHeight: 160
        previousHelp: ModelView.tr.text("guidePrev")
        nextHelp: ModelView.tr.text("guideNext")
        scenes: [scene]

        Component {
            id: scene

            Item {
                required property bool play

                MiniWindow {
                    anchors.centerIn: parent
                    width: 220
                    height: 110
                }
            }
        }
    }
}
