pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The sheet that chooses which bots an entry Shortcut offers by voice: every configured bot with
// a check box (nine at most), the chosen ones numbered in the bot list's order, a warning when
// nothing is chosen and one for each bot that can only be picked by its number. Escape or Cancel
// closes it; Save (or Return) stores the choice and closes it once the model has stored it.
Sheet {
    id: root

    // The entry Shortcut edited.
    required property string tokenId

    // The choice, for tests and shots.
    readonly property alias presenter: sheet

    // The sheet is done: cancelled, put away with Escape, or saved.
    signal finished

    implicitWidth: 420
    onDismissed: root.finished()

    EditBotsPresenter {
        id: sheet

        // Each opening starts again from the token's bots; a closed sheet follows nothing.
        tokenId: root.shown ? root.tokenId : ""
        onSaved: root.finished()
    }

    contentItem: ColumnLayout {
        spacing: 14
        focus: true
        Keys.onReturnPressed: sheet.save()
        Keys.onEnterPressed: sheet.save()

        Text {
            Layout.fillWidth: true
            text: ModelView.tr.text("editBots")
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.foreground
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: -8
            text: sheet.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.muted
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        GroupBox {
            Repeater {
                model: sheet.rows

                Row {
                    id: bot

                    required property string key
                    required property string name
                    required property bool ticked
                    required property int number
                    required property bool canTick

                    objectName: "bot-" + bot.key

                    Checkbox {
                        objectName: "tick"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: bot.name
                        on: bot.ticked
                        enabled: bot.canTick
                        onFlipped: on => sheet.tick(bot.key, on)
                    }

                    Item {
                        Layout.minimumWidth: 8
                    }

                    Rectangle {
                        objectName: "number"
                        implicitWidth: 20
                        implicitHeight: 20
                        radius: 10
                        color: Theme.primary
                        opacity: bot.number > 0 ? 1 : 0
                        Accessible.ignored: bot.number === 0

                        Text {
                            anchors.centerIn: parent
                            text: bot.number > 0 ? String(bot.number) : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.onPrimary
                        }
                    }
                }
            }
        }

        Note {
            text: ModelView.tr.text("editBotsNote")
        }

        Callout {
            objectName: "noneChosen"
            visible: sheet.noneChosen
            text: ModelView.tr.text("entryNone")
            style: BadgeStyle.Danger
        }

        Repeater {
            objectName: "numberOnly"
            model: sheet.numberOnly

            Callout {
                required property string modelData

                text: ModelView.tr.fmt("entryNumberOnly", {
                    name: modelData
                })
                style: BadgeStyle.Warning
            }
        }

        ActionBar {
            ActionButton {
                objectName: "cancel"
                text: ModelView.tr.text("cancel")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.finished()
                onClicked: root.finished()
            }

            ActionButton {
                objectName: "save"
                text: ModelView.tr.text("save")
                prominent: true
                enabled: sheet.canSave
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: sheet.save()
                onClicked: sheet.save()
            }
        }
    }
}
