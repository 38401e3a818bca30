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
                title: ModelView.tr.text("save")
                busyTitle: ModelView.tr.text("saving")
                doneTitle: ModelView.tr.text("saved")
                failedTitle: ModelView.tr.text("retry")
                prominent: true
                phase: line.modelData
            }

            StatefulButton {
                title: ModelView.tr.text("build")
                phase: line.modelData
            }

            StatefulButton {
                title: ModelView.tr.text("add")
                busyTitle: ModelView.tr.text("adding")
                minWidth: 140
                phase: line.modelData
            }
        }
    }
}
