import QtQuick
import Velmora

// Picker rows in a group box (with a symbol and an info button, plain, with no options), and one
// with its menu open.
Gallery {
    pageWidth: 460
    implicitHeight: 380

    GroupBox {
        PickerRow {
            symbol: "sparkles"
            label: ModelView.tr.text("appIcon")
            info: ModelView.tr.text("appIconNote")
            options: [{value: "automatic", label: ModelView.tr.text("appIconAuto")},
                {value: "glow", label: ModelView.tr.text("appIconGlow")},
                {value: "black", label: ModelView.tr.text("appIconBlack")},
                {value: "white", label: ModelView.tr.text("appIconWhite")}]
            value: "glow"
        }

        PickerRow {
            label: ModelView.tr.text("phoneLang")
            options: [{value: "en", label: "English"}, {value: "de", label: "Deutsch"}, {value: "ja", label: "日本語"}]
            value: "de"
        }

        PickerRow {
            label: ModelView.tr.text("phoneLang")
            options: []
            value: ""
        }
    }

    Caption {
        text: "menu open"
    }

    GroupBox {
        PickerRow {
            id: open

            label: ModelView.tr.text("appIcon")
            options: [{value: "automatic", label: ModelView.tr.text("appIconAuto")},
                {value: "glow", label: ModelView.tr.text("appIconGlow")},
                {value: "black", label: ModelView.tr.text("appIconBlack")},
                {value: "white", label: ModelView.tr.text("appIconWhite")}]
            value: "black"
        }
    }

    Timer {
        running: true
        interval: 0
        onTriggered: open.openMenu()
    }
}
