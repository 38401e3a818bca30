import QtQuick
import Velmora

// Fields in a group box: secure with a symbol, empty with its placeholder, in the error and the
// success look (monospaced), and one with the focus ring.
Gallery {
    pageWidth: 460

    GroupBox {
        Field {
            symbol: "key"
            label: ModelView.tr.text("apiKey")
            placeholder: ModelView.tr.text("apiKeyPlaceholder")
            text: "sk-live-0123456789"
            secure: true
            maxLength: 200
        }

        Field {
            label: ModelView.tr.text("botName")
            placeholder: ModelView.tr.text("botNamePlaceholder")
            text: ""
            maxLength: 60
        }

        Field {
            symbol: "pencil"
            label: ModelView.tr.text("spokenName")
            text: "Küche 台所"
            fieldState: FieldState.Error
            maxLength: 60
        }

        Field {
            label: ModelView.tr.text("botName")
            text: "kitchen-01"
            mono: true
            fieldState: FieldState.Success
            maxLength: 60
        }
    }

    Caption {
        text: "focused"
    }

    GroupBox {
        Field {
            id: focused

            placeholder: ModelView.tr.text("botNamePlaceholder")
            text: ""
            maxLength: 60
        }
    }

    // The focus ring shows in the active window only.
    Timer {
        running: true
        interval: 0
        onTriggered: {
            focused.Window.window.requestActivate();
            focused.forceActiveFocus();
        }
    }
}
