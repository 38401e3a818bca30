import QtQuick
import QtQuick.Layouts
import Velmora

// Stateful buttons in each phase, with phase titles and with the normal title only, and one kept
// at a minimum width.
Gallery {
    Repeater {
        model: [ButtonPhase.Idle, ButtonPhase.Busy, ButtonPhase.Done, ButtonPhase.Failed]

        RowLayout {
            id: line

            required property int modelData

            spacing: 12

            StatefulButton {
                title: ModelView.tr.t("save")
                busyTitle: ModelView.tr.t("saving")
                doneTitle: ModelView.tr.t("saved")
                failedTitle: ModelView.tr.t("retry")
                prominent: true
                phase: line.modelData
            }

            StatefulButton {
                title: ModelView.tr.t("build")
                phase: line.modelData
            }

            StatefulButton {
                title: ModelView.tr.t("add")
                busyTitle: ModelView.tr.t("adding")
                minWidth: 140
                phase: line.modelData
            }
        }
    }
}
