import QtQuick
import QtQuick.Layouts
import Velmora

// Check boxes and segmented pickers: on, off and disabled; a picker of two and of three segments
// with the first, the middle and the last chosen.
Gallery {
    pageWidth: 420

    GroupBox {
        Row {
            Checkbox {
                text: "velmora"
                on: true
            }

            Checkbox {
                Layout.fillWidth: true
                text: "Kitchen"
                on: false
            }

            Checkbox {
                text: ModelView.tr.text("installOtherAccount")
                on: false
                enabled: false
            }
        }
    }

    SegmentedPicker {
        label: ModelView.tr.text("shortcutTitle")
        options: [{value: "one", label: ModelView.tr.text("kindOne")}, {value: "all", label: ModelView.tr.text("kindAll")}]
        value: "one"
    }

    Repeater {
        model: ["mac", "iphone", "other"]

        SegmentedPicker {
            required property string modelData

            label: ModelView.tr.text("install")
            options: [{value: "mac", label: ModelView.tr.text("installMac")}, {value: "iphone", label: ModelView.tr.text("installPhone")}, {value: "other", label: ModelView.tr.text("installOther")}]
            value: modelData
        }
    }
}
