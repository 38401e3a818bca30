import QtQuick
import QtQuick.Layouts
import Velmora

// Badges in the five tones without and with a dot, and status dots undecided, good and not good.
Gallery {
    Repeater {
        model: [false, true]

        RowLayout {
            id: line

            required property bool modelData

            spacing: 8

            Badge {
                text: ModelView.tr.text("stateActive")
                style: BadgeStyle.Success
                dot: line.modelData
            }

            Badge {
                text: ModelView.tr.text("stateRetired")
                style: BadgeStyle.Danger
                dot: line.modelData
            }

            Badge {
                text: ModelView.tr.text("statePending")
                style: BadgeStyle.Neutral
                dot: line.modelData
            }

            Badge {
                text: ModelView.tr.text("stateOutdated")
                style: BadgeStyle.Warning
                dot: line.modelData
            }

            Badge {
                text: ModelView.tr.text("recommended")
                style: BadgeStyle.Info
                dot: line.modelData
            }
        }
    }

    RowLayout {
        spacing: 16

        StatusDot {
            text: ModelView.tr.text("accessUnchecked")
        }

        StatusDot {
            text: ModelView.tr.text("accessOk")
            ok: Verdict.Yes
        }

        StatusDot {
            text: ModelView.tr.text("accessRejected")
            ok: Verdict.No
        }
    }
}
