pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The first setup step: the bot service's API key. Without a key in use (or while replacing one)
// a form to type and save it, with where to make one; else the key's source and whether the
// service accepted it, with replacing and removing (removal is confirmed and can be undone while
// no other key is in use). The key in use is checked when the page is shown.
ColumnLayout {
    id: root

    // The page's state and rules, for tests and shots.
    readonly property alias presenter: page

    // The key was saved (and the button showed it): the window moves to the next step.
    signal done

    spacing: 28
    Component.onCompleted: ModelView.checkKeyIfUnchecked()

    AccountPresenter {
        id: page

        onFinished: root.done()
    }

    StepHeader {
        symbol: "link"
        tint: Tint.account
        title: ModelView.tr.text("accountTitle")
    }

    // The form or the status; the one that comes fades in 8 lower and rises into place.
    Item {
        id: section

        readonly property motionCurve ease: Motion.easeOut(0.22)

        Layout.fillWidth: true
        implicitHeight: page.showsForm ? form.implicitHeight : status.implicitHeight

        Behavior on implicitHeight {
            NumberAnimation {
                duration: section.ease.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: section.ease.bezier
            }
        }

        ColumnLayout {
            id: form

            objectName: "form"
            width: section.width
            spacing: 12
            opacity: page.showsForm ? 1 : 0
            y: page.showsForm ? 0 : 8
            visible: opacity > 0

            Behavior on opacity {
                NumberAnimation {
                    duration: section.ease.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: section.ease.bezier
                }
            }

            Behavior on y {
                NumberAnimation {
                    duration: section.ease.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: section.ease.bezier
                }
            }

            GroupBox {
                objectName: "undoRow"
                visible: page.showsUndo

                Row {
                    RowIcon {
                        symbol: "key"
                        color: Theme.muted
                    }

                    Text {
                        Layout.fillWidth: true
                        text: ModelView.tr.text("keyRemoved")
                        textFormat: Text.PlainText
                        color: Theme.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    QuietLink {
                        objectName: "undo"
                        Layout.leftMargin: 8
                        title: ModelView.tr.text("undo")
                        font.pixelSize: 12
                        onClicked: page.undoRemoval()
                    }
                }
            }

            Callout {
                visible: page.loginNoteKey !== ""
                style: BadgeStyle.Info
                text: page.loginNoteKey !== "" ? ModelView.tr.text(page.loginNoteKey) : ""
            }

            GroupBox {
                Field {
                    id: keyField

                    objectName: "keyField"
                    label: ModelView.tr.text("apiKey")
                    placeholder: ModelView.tr.text("apiKeyPlaceholder")
                    symbol: "key"
                    secure: true
                    maxLength: 512
                    text: page.key
                    fieldState: page.phase === ButtonPhase.Failed ? FieldState.Error : FieldState.Normal
                    onEdited: value => page.key = value
                    onSubmitted: page.save()
                }
            }

            // Where keys are made: "apiKeyIn" <link> "· apiKeyStays", wrapping as one paragraph.
            Text {
                id: helpLine

                readonly property string plain: ModelView.tr.text("apiKeyIn") + ModelView.tr.sentenceGap + ModelView.tr.text("cursorDashboard") + " · " + ModelView.tr.text("apiKeyStays")

                objectName: "helpLine"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                text: StyledMarkdown.withLink(ModelView.tr.text("apiKeyIn"), ModelView.tr.text("cursorDashboard"), Links.keysURL, "· " + ModelView.tr.text("apiKeyStays"), ModelView.tr.sentenceGap)
                textFormat: Text.StyledText
                font.pixelSize: 12
                color: Theme.muted
                linkColor: Theme.primary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Link
                Accessible.name: helpLine.plain
                Accessible.onPressAction: Links.open(Links.keysURL)
                onLinkActivated: link => Links.open(link)

                HoverHandler {
                    cursorShape: helpLine.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8

                ActionButton {
                    id: create

                    objectName: "createKey"
                    text: ModelView.tr.text("apiKeyCreate")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: Links.open(Links.keysURL)
                    onClicked: Links.open(Links.keysURL)

                    contentItem: RowLayout {
                        spacing: 5

                        Text {
                            text: create.text
                            textFormat: Text.PlainText
                            font: create.font
                            color: create.ink
                        }

                        Symbol {
                            name: "arrow.up.right"
                            size: 11
                            color: create.ink
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                ActionButton {
                    objectName: "cancel"
                    visible: page.keyInUse
                    text: ModelView.tr.text("cancel")
                    flat: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: page.cancelEdit()
                    onClicked: page.cancelEdit()
                }

                StatefulButton {
                    objectName: "save"
                    title: ModelView.tr.text("save")
                    busyTitle: ModelView.tr.text("saving")
                    doneTitle: ModelView.tr.text("saved")
                    failedTitle: ModelView.tr.text("retry")
                    phase: page.phase
                    prominent: true
                    minWidth: 96
                    disabled: !page.canSave
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: page.save()
                    onClicked: page.save()
                }
            }
        }

        ColumnLayout {
            id: status

            objectName: "status"
            width: section.width
            spacing: 12
            opacity: page.showsForm ? 0 : 1
            y: page.showsForm ? 8 : 0
            visible: opacity > 0

            Behavior on opacity {
                NumberAnimation {
                    duration: section.ease.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: section.ease.bezier
                }
            }

            Behavior on y {
                NumberAnimation {
                    duration: section.ease.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: section.ease.bezier
                }
            }

            GroupBox {
                Row {
                    RowIcon {
                        symbol: page.statusSymbol !== "" ? page.statusSymbol : "key.fill"
                        color: Theme.muted
                    }

                    Text {
                        objectName: "statusTitle"
                        Layout.fillWidth: true
                        text: page.statusTitleKey !== "" ? ModelView.tr.text(page.statusTitleKey) : ""
                        textFormat: Text.PlainText
                        color: Theme.foreground
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    RowLayout {
                        Layout.leftMargin: 8
                        spacing: 6

                        StatusDot {
                            objectName: "accepted"
                            visible: opacity > 0
                            opacity: page.accepted === Verdict.Unknown ? 0 : 1
                            text: ModelView.tr.text(page.accepted === Verdict.No ? "accessRejected" : "accessOk")
                            ok: page.accepted

                            Behavior on opacity {
                                NumberAnimation {
                                    duration: 200
                                }
                            }
                        }

                        Text {
                            visible: page.accepted !== Verdict.Unknown && page.removable
                            text: "·"
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.muted
                        }

                        DangerLink {
                            objectName: "removeKey"
                            visible: page.removable
                            title: ModelView.tr.text("removeKey")
                            onClicked: page.askRemoval()
                        }
                    }
                }
            }

            Repeater {
                model: page.noteKeys

                Note {
                    required property string modelData

                    text: ModelView.tr.text(modelData)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8

                QuietLink {
                    objectName: "useKeyInstead"
                    visible: !page.removable
                    title: ModelView.tr.text("useKeyInstead")
                    onClicked: page.edit()
                }

                Item {
                    Layout.fillWidth: true
                }

                ActionButton {
                    objectName: "replaceKey"
                    visible: page.removable
                    text: ModelView.tr.text("replaceKey")
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: page.edit()
                    onClicked: page.edit()
                }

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
        }
    }

    Alert {
        objectName: "removalAlert"
        shown: page.confirmingRemoval
        title: ModelView.tr.text("removeKeyConfirm")
        message: ModelView.tr.text(page.removalMessageKey)
        onDismissed: page.cancelRemoval()

        ActionButton {
            objectName: "cancelRemoval"
            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: page.cancelRemoval()
            onClicked: page.cancelRemoval()
        }

        ActionButton {
            objectName: "confirmRemoval"
            text: ModelView.tr.text("removeKey")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: page.remove()
            onClicked: page.remove()
        }
    }
}
