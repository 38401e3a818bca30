pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The checklist for using the Shortcut on this computer: add it to the Shortcuts app, try it
// here, then use it on the iPhone; below it a link that sends the file to an iPhone instead. Where
// the desktop has no Shortcuts app, a notice above the checklist says so.
ColumnLayout {
    id: root

    // The Shortcut on show.
    required property buildValue build

    readonly property TrView tr: ModelView.tr
    // The steps as shown: a step that gets done springs into place.
    property var steps: mac.steps
    property string marks: mac.doneMarks

    spacing: 12

    MacInstallPresenter {
        id: mac

        onChanged: {
            if (mac.doneMarks === root.marks) {
                root.steps = mac.steps;
                return;
            }
            Motion.withAnimation(Motion.spring(0.4, 0.8), function () {
                root.steps = mac.steps;
                root.marks = mac.doneMarks;
            });
        }
    }

    // This system has no Shortcuts app: said first, so the checklist's actions, which can only
    // report that, come as no surprise.
    Callout {
        objectName: "noShortcutsApp"
        visible: !ModelView.hasShortcutsApp
        style: BadgeStyle.Info
        text: root.tr.text("noShortcutsApp")
    }

    GroupBox {
        objectName: "macSteps"

        Repeater {
            model: root.steps

            StepRow {
                id: step

                required property var modelData
                required property int index

                number: step.index + 1
                done: step.modelData.done
                current: step.modelData.current
                title: root.tr.text(step.modelData.title)
                note: step.modelData.note
                warn: step.modelData.warn
                hint: step.modelData.hint

                // The accessory of the step's action.
                RowLayout {
                    spacing: 4

                    ActionButton {
                        objectName: "makeCopy"
                        visible: step.modelData.action === "makeCopy"
                        prominent: true
                        enabled: !mac.copying
                        text: root.tr.text(mac.copyTitleKey)
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: mac.act("makeCopy")
                        onClicked: mac.act("makeCopy")
                    }

                    ActionButton {
                        objectName: "add"
                        visible: step.modelData.action === "add"
                        prominent: true
                        text: root.tr.text("installAdd")
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: mac.act("add")
                        onClicked: mac.act("add")
                    }

                    ActionButton {
                        objectName: "openShortcuts"
                        visible: step.modelData.action === "openShortcuts"
                        text: root.tr.text("openShortcuts")
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: mac.act("openShortcuts")
                        onClicked: mac.act("openShortcuts")
                    }

                    ActionButton {
                        objectName: "showInShortcuts"
                        visible: step.modelData.action === "showInShortcuts"
                        text: root.tr.text("showInShortcuts")
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: mac.act("showInShortcuts")
                        onClicked: mac.act("showInShortcuts")
                    }

                    ActionButton {
                        objectName: "try"
                        visible: step.modelData.action === "try"
                        prominent: true
                        text: root.tr.text("installTryButton")
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: mac.act("try")
                        onClicked: mac.act("try")
                    }

                    InfoButton {
                        visible: step.modelData.action === "tips"
                        label: root.tr.text("installOnPhone")
                        text: root.tr.text("installSyncTip")
                    }

                    SpeakHelp {
                        visible: step.modelData.action === "tips"
                    }
                }
            }
        }
    }

    QuietLink {
        objectName: "sendInstead"
        Layout.alignment: Qt.AlignHCenter
        title: root.tr.text("installSendInstead")
        onClicked: Motion.withAnimation(Motion.snappy, function () {
            ModelView.setInstallTarget("iphone");
        })
    }
}
