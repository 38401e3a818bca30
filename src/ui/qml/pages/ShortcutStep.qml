pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The third setup step: the user chooses what a Shortcut does (one bot, perhaps as a conversation,
// or an entry Shortcut over several), sees how the exchange with Siri will sound, and makes it.
// The page starts afresh each time it is shown and takes over a draft another page left.
ColumnLayout {
    id: root

    // A Shortcut was made and "made" has shown: the host moves on to the install page.
    signal built

    readonly property TrView tr: ModelView.tr

    spacing: 28

    ShortcutStepPresenter {
        id: step

        onBuilt: root.built()
    }

    StepHeader {
        symbol: "sparkles"
        tint: Tint.shortcut
        title: root.tr.text("shortcutTitle")
    }

    SegmentedPicker {
        objectName: "kind"
        Layout.alignment: Qt.AlignHCenter
        label: root.tr.text("shortcutTitle")
        options: [{value: "one", label: root.tr.text("kindOne")}, {value: "all", label: root.tr.text("kindAll")}]
        value: step.entry ? "all" : "one"
        onPicked: value => step.chooseKind(value === "all")
    }

    ExchangePreview {
        objectName: "exchange"
        lines: step.exchange
        spoken: step.exchangeText
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            visible: step.entry
            spacing: 8

            Callout {
                style: BadgeStyle.Info
                text: root.tr.text("entryUntested")
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                spacing: 8

                SectionTitle {
                    text: root.tr.text("entryBots")
                }

                GroupBox {
                    objectName: "entryBots"

                    Repeater {
                        model: step.entryBots

                        Row {
                            id: botRow

                            required property string key
                            required property string name
                            required property bool ticked
                            required property bool enabled
                            required property int number

                            Checkbox {
                                objectName: "tick-" + botRow.key
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                text: botRow.name
                                on: botRow.ticked
                                enabled: botRow.enabled
                                onFlipped: on => step.tick(botRow.key, on)
                            }

                            // The bot's number in Siri's question.
                            Rectangle {
                                implicitWidth: 20
                                implicitHeight: 20
                                radius: 10
                                color: Theme.primary
                                opacity: botRow.ticked ? 1 : 0
                                Accessible.ignored: !botRow.ticked
                                Accessible.role: Accessible.StaticText
                                Accessible.name: String(botRow.number)

                                Text {
                                    anchors.centerIn: parent
                                    text: String(botRow.number)
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: "white"
                                }
                            }
                        }
                    }
                }

                Note {
                    text: root.tr.text("entryBotsNote")
                }
            }

            Callout {
                visible: step.noEntryBots
                style: BadgeStyle.Danger
                text: root.tr.text("entryNone")
            }

            Repeater {
                model: step.numberOnly

                Callout {
                    required property string modelData

                    style: BadgeStyle.Warning
                    text: root.tr.fmt("entryNumberOnly", {name: modelData})
                }
            }
        }

        GroupBox {
            PickerRow {
                visible: step.showsBotPicker
                label: root.tr.text("bot")
                symbol: "sparkle.magnifyingglass"
                options: step.botOptions
                value: step.bot
                onPicked: value => step.chooseBot(value)
            }

            Field {
                objectName: "phrase"
                label: root.tr.text("phrase")
                text: step.name
                placeholder: step.placeholder
                symbol: "mic"
                maxLength: 60
                fieldState: step.phraseError ? FieldState.Error : FieldState.Normal
                onEdited: text => step.name = text
                onSubmitted: step.submit()
            }

            PickerRow {
                objectName: "siriLang"
                label: root.tr.text("shortcutLang")
                symbol: "character.bubble"
                options: step.langOptions
                value: step.langValue
                onPicked: value => step.chooseLang(value)
            }

            Row {
                visible: !step.entry

                RowIcon {
                    symbol: "bubble.left.and.bubble.right"
                    color: Theme.muted
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        Layout.fillWidth: true
                        text: root.tr.text("conversation")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Theme.foreground
                    }

                    Text {
                        Layout.fillWidth: true
                        text: root.tr.text("conversationNote")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.muted
                    }
                }

                Toggle {
                    objectName: "conversation"
                    Layout.leftMargin: 8
                    text: root.tr.text("conversation")
                    checked: step.conversation
                    onToggled: {
                        step.conversation = checked;
                        checked = Qt.binding(() => step.conversation);
                    }
                }
            }
        }

        Repeater {
            model: step.problems

            Callout {
                required property string text

                style: BadgeStyle.Danger
            }
        }

        PhraseHint {
            visible: step.hintKey !== ""
            text: step.hintKey !== "" ? root.tr.text(step.hintKey) : ""
            alternative: step.hintAlternative
            onUse: name => step.name = name
        }

        Chips {
            visible: step.alternatives.length > 0
            label: root.tr.text("alternatives")
            items: step.alternatives
            onPicked: item => step.name = item
        }

        Callout {
            visible: step.previewError !== ""
            style: BadgeStyle.Danger
            text: step.previewError
        }
    }

    Disclosure {
        title: root.tr.text("more")
        open: step.optionsOpen
        onToggled: open => step.optionsOpen = open

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            GroupBox {
                PickerRow {
                    visible: step.replaceOptions.length > 0
                    label: root.tr.text("replaces")
                    options: step.replaceOptions
                    value: step.replacesValue
                    onPicked: value => step.chooseReplaces(value)
                }

                Field {
                    label: root.tr.text("gatewayUrl")
                    text: step.url
                    placeholder: ModelView.snapshot.gatewayURL
                    mono: true
                    maxLength: 200
                    onEdited: text => step.url = text
                }
            }

            Note {
                visible: step.replaceOptions.length > 0
                text: root.tr.text("replacesNoteAnswered")
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        ActionBar {
            StatefulButton {
                objectName: "make"
                title: root.tr.text(step.titleKey)
                busyTitle: root.tr.text("building")
                doneTitle: root.tr.text("built")
                failedTitle: root.tr.text(step.failedKey)
                phase: step.phase
                prominent: true
                minWidth: 150
                disabled: !step.canMake
                onClicked: step.make()
            }
        }

        SignConsentNote {
            visible: step.asksConsent
        }

        Note {
            objectName: "noSigningTool"
            visible: !ModelView.canSign
            text: root.tr.text("noSigningTool")
        }
    }
}
