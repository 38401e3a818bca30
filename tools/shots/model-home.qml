// state: home
import QtQuick
import QtQuick.Layouts
import Velmora

// The scripted "home" state as the model's lists show it: the bots, the Shortcuts with their
// state badges, the activity with each outcome's label. Checks that a shot's state reaches the
// views and that every text comes from tr in the shot's language.
Gallery {
    pageWidth: 480
    spacing: 8

    SectionTitle {
        text: ModelView.tr.text("botTitle")
    }

    GroupBox {
        Repeater {
            model: ModelView.bots

            Row {
                id: bot

                required property string name
                required property string sessionId

                RowIcon {
                    symbol: "bubble.left.and.bubble.right"
                }

                Text {
                    Layout.fillWidth: true
                    text: bot.name
                    textFormat: Text.PlainText
                    color: Theme.foreground
                }

                Text {
                    text: bot.sessionId
                    textFormat: Text.PlainText
                    color: Theme.muted
                }
            }
        }
    }

    SectionTitle {
        text: ModelView.tr.text("shortcutsTitle")
    }

    GroupBox {
        Repeater {
            model: ModelView.shortcuts

            Row {
                id: shortcut

                required property string label
                required property string state

                Text {
                    Layout.fillWidth: true
                    text: shortcut.label
                    textFormat: Text.PlainText
                    color: Theme.foreground
                }

                Badge {
                    text: ModelView.tr.text(shortcut.state === "active" ? "stateActive" : "statePending")
                    style: shortcut.state === "active" ? BadgeStyle.Success : BadgeStyle.Warning
                }
            }
        }
    }

    SectionTitle {
        text: ModelView.tr.text("activityTitle")
    }

    GroupBox {
        Repeater {
            model: ModelView.activity

            Row {
                id: activity

                required property string question
                required property string label
                required property string outcome

                Text {
                    Layout.fillWidth: true
                    text: activity.question !== "" ? activity.question : activity.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.foreground
                }

                Text {
                    text: ModelView.tr.outcomeLabel(activity.outcome)
                    textFormat: Text.PlainText
                    color: Theme.muted
                }
            }
        }
    }
}
