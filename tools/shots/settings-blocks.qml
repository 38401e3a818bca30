import QtQuick
import QtQuick.Layouts
import Velmora

// Settings rows: switch rows on and off (one with a link in its popover, one with a long title),
// the copy button before and after a press, and the app-icon picker.
Gallery {
    pageWidth: 480
    spacing: 10

    GroupBox {
        SwitchRow {
            title: ModelView.tr.text("keepAwake")
            note: ModelView.tr.text("sleepNote")
            symbol: "moon.zzz.fill"
            on: true
        }

        SwitchRow {
            title: ModelView.tr.text("usageShare")
            note: ModelView.tr.text("usageAsk")
            linkTitle: ModelView.tr.text("usageWhatsSent")
            linkUrl: Links.privacyURL
            symbol: "waveform"
            on: false
        }

        SwitchRow {
            title: ModelView.tr.text("startAtLoginNote")
            note: ModelView.tr.text("sleepNote")
            symbol: "key"
            on: false
        }

        Row {
            RowIcon {
                symbol: "link"
            }

            Text {
                Layout.fillWidth: true
                text: "http://kitchen-pc.local:8765"
                textFormat: Text.PlainText
                color: Theme.foreground
            }

            CopyButton {
                copyText: "http://kitchen-pc.local:8765"
            }

            CopyButton {
                id: pressed

                copyText: "http://kitchen-pc.local:8765"
            }
        }
    }

    AppIconPicker {}

    Timer {
        running: true
        interval: 0
        onTriggered: pressed.clicked()
    }
}
