import QtQuick
import QtQuick.Layouts
import Velmora

// The home page's notices under the tiles, in their order, each while its condition holds: the
// question whether usage may be counted, the warning that the computer is not kept awake, the
// warning that question and answer texts are not kept, and the hints for keeping it ready.
ColumnLayout {
    id: root

    // The home page's state.
    required property HomePresenter home

    // A move to another page ("settings").
    signal navigate(string page)

    spacing: 12
    visible: root.home.showsUsage || root.home.showsAwake || root.home.showsTexts || root.home.showsMacHints

    Callout {
        objectName: "usageNotice"
        visible: root.home.showsUsage
        style: BadgeStyle.Info
        text: ModelView.tr.text("usageAsk")

        RowLayout {
            spacing: 8

            IconButton {
                id: whatsSent

                objectName: "usageWhatsSent"
                symbol: "info.circle"
                help: ModelView.tr.text("usageWhatsSent")
                onClicked: Links.open(Links.privacyURL)

                HelpTip {
                    text: whatsSent.help
                    visible: whatsSent.hovered
                }
            }

            ActionButton {
                objectName: "notNow"
                flat: true
                text: ModelView.tr.text("notNow")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: ModelView.setUsageCounts(false)
                onClicked: ModelView.setUsageCounts(false)
            }

            ActionButton {
                objectName: "usageAskShare"
                text: ModelView.tr.text("usageAskShare")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: ModelView.setUsageCounts(true)
                onClicked: ModelView.setUsageCounts(true)
            }
        }
    }

    Callout {
        objectName: "awakeNotice"
        visible: root.home.showsAwake
        style: BadgeStyle.Warning
        title: ModelView.tr.text("statusAwake")
        text: ModelView.tr.text("awakeOff")

        ActionButton {
            objectName: "turnOn"
            visible: root.home.offersTurnOn
            text: ModelView.tr.text("turnOn")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: ModelView.setKeepAwake(true)
            onClicked: ModelView.setKeepAwake(true)
        }
    }

    Callout {
        objectName: "textsNotice"
        visible: root.home.showsTexts
        style: BadgeStyle.Warning
        text: ModelView.tr.text("textHistoryOff")
    }

    Callout {
        objectName: "macHintsNotice"
        visible: root.home.showsMacHints
        style: BadgeStyle.Info
        text: ModelView.tr.text("macTitle")

        RowLayout {
            spacing: 8

            ActionButton {
                objectName: "hintsDone"
                flat: true
                text: ModelView.tr.text("done")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: ModelView.finishMacHints()
                onClicked: ModelView.finishMacHints()
            }

            ActionButton {
                objectName: "navSettings"
                text: ModelView.tr.text("navSettings")
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.navigate("settings")
                onClicked: root.navigate("settings")
            }
        }
    }
}
