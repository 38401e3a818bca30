pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The second setup step: the bots, each one of the user's sessions of the bot service. The list
// with each bot's strict echo state, rename and remove; the add form (shown at once while there
// is no bot, else behind "addAnother"); the advanced adding by session id or as a new session.
ColumnLayout {
    id: root

    // The page's state and rules, for tests and shots.
    readonly property alias presenter: botPage
    readonly property bool hasBots: ModelView.bots.count > 0

    // The user is done with this step: the window moves to the next one.
    signal done

    spacing: 28

    BotPresenter {
        id: botPage
    }

    StepHeader {
        symbol: "sparkle.magnifyingglass"
        tint: Tint.bot
        title: ModelView.tr.text("botTitle")
    }

    GroupBox {
        visible: root.hasBots

        ListView {
            id: list

            readonly property motionCurve spring: Motion.spring(0.45, 0.8)

            objectName: "botList"
            Layout.fillWidth: true
            implicitHeight: list.contentHeight
            interactive: false
            model: ModelView.bots

            // A row comes in from the top edge and leaves to it, fading; a fade alone under
            // Reduce Motion.
            add: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }

                NumberAnimation {
                    property: "y"
                    from: Motion.reduce ? list.ViewTransition.destination.y : list.ViewTransition.destination.y - 40
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            remove: Transition {
                NumberAnimation {
                    property: "opacity"
                    to: 0
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            displaced: Transition {
                NumberAnimation {
                    property: "y"
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            delegate: Row {
                id: bot

                required property int index
                required property string key
                required property string name
                required property string sessionId
                required property bool strictEcho

                width: list.width
                objectName: "bot-" + bot.key

                Rectangle {
                    parent: bot
                    visible: bot.index > 0
                    x: 12
                    width: bot.width - 24
                    height: 1
                    color: Theme.border
                }

                BotAvatar {
                    size: 30
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 2

                    Text {
                        Layout.fillWidth: true
                        text: bot.name
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.foreground
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    Text {
                        Layout.fillWidth: true
                        text: bot.sessionId
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.family: "monospace"
                        color: Theme.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                Badge {
                    Layout.leftMargin: 8
                    visible: !bot.strictEcho
                    text: ModelView.tr.text("strictOff")
                    style: BadgeStyle.Warning
                    dot: true
                }

                ActionButton {
                    objectName: "turnOn"
                    visible: !bot.strictEcho
                    text: ModelView.tr.text("turnOn")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: botPage.turnOnStrict(bot.key)
                    onClicked: botPage.turnOnStrict(bot.key)
                }

                IconButton {
                    objectName: "rename"
                    symbol: "pencil"
                    help: ModelView.tr.text("rename")
                    onClicked: botPage.startRename(bot.key, bot.name)
                }

                IconButton {
                    objectName: "remove"
                    symbol: "trash"
                    help: ModelView.tr.text("removeBot")
                    destructiveHover: true
                    onClicked: botPage.askRemoval(bot.key, bot.name)
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8

        BotAddForm {
            objectName: "addForm"
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            visible: !root.hasBots
            page: botPage
            prominent: true
        }

        Disclosure {
            objectName: "addAnother"
            Layout.bottomMargin: 12
            visible: root.hasBots
            title: ModelView.tr.text("addAnother")
            open: botPage.addOpen
            onToggled: open => botPage.addOpen = open

            BotAddForm {
                objectName: "addFormInside"
                Layout.fillWidth: true
                page: botPage
            }
        }

        Disclosure {
            objectName: "advanced"
            title: ModelView.tr.text("advanced")
            open: botPage.advancedOpen
            onToggled: open => botPage.advancedOpen = open

            ColumnLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                spacing: 28

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    SectionTitle {
                        text: ModelView.tr.text("bySession")
                    }

                    GroupBox {
                        Field {
                            objectName: "sessionId"
                            label: ModelView.tr.text("sessionId")
                            mono: true
                            maxLength: 40
                            text: botPage.sessionId
                            onEdited: value => botPage.sessionId = value
                        }

                        Field {
                            objectName: "spokenName"
                            label: ModelView.tr.text("spokenName")
                            maxLength: 60
                            text: botPage.spokenName
                            onEdited: value => botPage.spokenName = value
                        }

                        StrictRow {
                            on: botPage.sessionStrict
                            onToggled: on => botPage.flipStrict("sessionStrict", on)
                        }
                    }

                    ActionBar {
                        StatefulButton {
                            objectName: "addSession"
                            title: ModelView.tr.text("add")
                            doneTitle: ModelView.tr.text("saved")
                            failedTitle: ModelView.tr.text("retry")
                            phase: botPage.sessionPhase
                            minWidth: 96
                            disabled: !botPage.canAddSession
                            Accessible.role: Accessible.Button
                            Accessible.onPressAction: botPage.addBySession()
                            onClicked: botPage.addBySession()
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    SectionTitle {
                        text: ModelView.tr.text("createBot")
                    }

                    GroupBox {
                        Field {
                            objectName: "newName"
                            placeholder: ModelView.tr.text("botName")
                            maxLength: 60
                            text: botPage.newName
                            onEdited: value => botPage.newName = value
                        }
                    }

                    Note {
                        text: ModelView.tr.text("createBotNote")
                    }

                    ActionBar {
                        StatefulButton {
                            objectName: "create"
                            title: ModelView.tr.text("create")
                            doneTitle: ModelView.tr.text("saved")
                            failedTitle: ModelView.tr.text("retry")
                            phase: botPage.createPhase
                            minWidth: 96
                            disabled: !botPage.canCreate
                            Accessible.role: Accessible.Button
                            Accessible.onPressAction: botPage.askCreate()
                            onClicked: botPage.askCreate()
                        }
                    }
                }
            }
        }
    }

    ActionBar {
        visible: root.hasBots

        ActionButton {
            objectName: "next"
            Layout.minimumWidth: 88 + leftPadding + rightPadding
            prominent: true
            text: ModelView.tr.text("next")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.done()
            onClicked: root.done()
        }
    }

    Alert {
        objectName: "strictOffAlert"
        shown: botPage.strictOffPending !== ""
        title: ModelView.tr.text("confirmNonStrict")
        message: ModelView.tr.text("confirmNonStrictBody")
        onDismissed: botPage.cancelStrictOff()

        ActionButton {
            objectName: "keepStrict"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: botPage.cancelStrictOff()
            onClicked: botPage.cancelStrictOff()
        }

        ActionButton {
            objectName: "turnOff"
            text: ModelView.tr.text("turnOff")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: botPage.confirmStrictOff()
            onClicked: botPage.confirmStrictOff()
        }
    }

    Alert {
        objectName: "removalAlert"
        shown: botPage.removing !== ""
        title: ModelView.tr.fmt("confirmRemoveBot", {
            name: botPage.removingName
        })
        message: ModelView.tr.text("confirmRemoveBotBody")
        onDismissed: botPage.cancelRemoval()

        ActionButton {
            objectName: "cancelRemoval"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: botPage.cancelRemoval()
            onClicked: botPage.cancelRemoval()
        }

        ActionButton {
            objectName: "confirmRemoval"
            text: ModelView.tr.text("removeBot")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: botPage.remove()
            onClicked: botPage.remove()
        }
    }

    Alert {
        objectName: "createAlert"
        shown: botPage.confirmingCreate
        title: ModelView.tr.fmt("confirmCreate", {
            name: botPage.createName
        })
        message: ModelView.tr.text("confirmCreateBody")
        returnButton: confirmCreate
        onDismissed: botPage.cancelCreate()

        ActionButton {
            objectName: "cancelCreate"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: botPage.cancelCreate()
            onClicked: botPage.cancelCreate()
        }

        ActionButton {
            id: confirmCreate

            objectName: "confirmCreate"
            text: ModelView.tr.text("create")
            prominent: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: botPage.create()
            onClicked: botPage.create()
        }
    }

    Sheet {
        objectName: "renameSheet"
        shown: botPage.renaming !== ""
        onDismissed: botPage.cancelRename()

        contentItem: ColumnLayout {
            implicitWidth: 380 - 44
            spacing: 12

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("renameTitle")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.foreground
                wrapMode: Text.Wrap
            }

            GroupBox {
                Field {
                    objectName: "renameField"
                    maxLength: 60
                    text: botPage.renameText
                    onEdited: value => botPage.renameText = value
                    onSubmitted: botPage.rename()
                }
            }

            Note {
                text: ModelView.tr.text("renameNote")
            }

            ActionBar {
                ActionButton {
                    objectName: "cancelRename"
                    text: ModelView.tr.text("cancel")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: botPage.cancelRename()
                    onClicked: botPage.cancelRename()
                }

                ActionButton {
                    objectName: "saveRename"
                    text: ModelView.tr.text("save")
                    prominent: true
                    enabled: botPage.canRename
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: botPage.rename()
                    onClicked: botPage.rename()
                }
            }
        }
    }
}
