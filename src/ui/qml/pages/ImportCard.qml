pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The offer to bring the earlier version's bots and Shortcuts into this installation: what its
// folder holds, a switch for each of its Shortcuts without a session that could go on working,
// and the import itself. The choices are the model's, so they survive a rebuild of the card.
Item {
    id: root

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32
    Layout.fillWidth: true
    visible: ModelView.legacy.present

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.card
    }

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Item {
                implicitWidth: 22
                implicitHeight: icon.implicitHeight

                Symbol {
                    id: icon

                    anchors.centerIn: parent
                    name: "tray.and.arrow.down"
                    size: 15
                    color: Theme.primary
                }
            }

            InlineInfo {
                Layout.fillWidth: true
                label: Text {
                    text: ModelView.tr.text("importTitle")
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    wrapMode: Text.Wrap
                }
                info: InfoButton {
                    label: ModelView.tr.text("importTitle")
                    text: ModelView.tr.text("importWhy")
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                objectName: "found"
                Layout.fillWidth: true
                text: ModelView.tr.fmt("importFound", {
                    folder: ModelView.legacyFolderName,
                    bots: String(ModelView.legacy.bots),
                    shortcuts: String(ModelView.legacy.shortcuts)
                })
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.foreground
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "hasKey"
                Layout.fillWidth: true
                visible: ModelView.legacy.hasKey
                text: ModelView.tr.text("importKey")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.foreground
                wrapMode: Text.Wrap
            }
        }

        GroupBox {
            visible: ModelView.importOffers.count > 0

            Repeater {
                model: ModelView.importOffers

                Row {
                    id: offer

                    required property string id
                    required property string label
                    required property string bot
                    required property bool kept

                    objectName: "keep-" + offer.id

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: ModelView.tr.fmt("importKeep", {
                                label: offer.label,
                                bot: offer.bot
                            })
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.foreground
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        Text {
                            Layout.fillWidth: true
                            text: ModelView.tr.text("importKeepNote")
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.muted
                            wrapMode: Text.Wrap
                        }
                    }

                    Toggle {
                        objectName: "keepSwitch"
                        Layout.leftMargin: 12
                        text: offer.label
                        checked: offer.kept
                        onToggled: {
                            ModelView.setImportKeep(offer.id, checked);
                            checked = Qt.binding(() => offer.kept);
                        }
                    }
                }
            }
        }

        Note {
            text: ModelView.tr.text("importStop")
        }

        ActionBar {
            ActionButton {
                objectName: "importLater"
                text: ModelView.tr.text("importLater")
                enabled: !ModelView.importing
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: ModelView.dismissImport()
                onClicked: ModelView.dismissImport()
            }

            ActionButton {
                objectName: "importButton"
                text: ModelView.tr.text(ModelView.importing ? "importing" : "importButton")
                prominent: true
                enabled: !ModelView.importing
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: ModelView.importLegacy()
                onClicked: ModelView.importLegacy()
            }
        }
    }
}
