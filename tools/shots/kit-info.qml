import QtQuick
import QtQuick.Layouts
import Velmora

// Info buttons after a one-line and a multi-line label, and one with its popover open, holding a
// long explanation and a link.
Gallery {
    pageWidth: 420
    implicitHeight: 380

    InlineInfo {
        label: Text {
            text: ModelView.tr.text("startAtLogin")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
        }
        info: InfoButton {
            label: ModelView.tr.text("startAtLogin")
            text: ModelView.tr.text("startAtLoginNote")
        }
    }

    InlineInfo {
        Layout.preferredWidth: 240
        label: Text {
            text: ModelView.tr.text("showMenuBarNote")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
            wrapMode: Text.Wrap
        }
        info: InfoButton {
            label: ModelView.tr.text("showMenuBar")
            text: ModelView.tr.text("windowNote")
        }
    }

    SectionTitle {
        text: ModelView.tr.text("usageShare")

        InfoButton {
            open: true
            label: ModelView.tr.text("usageWhatsSent")
            text: ModelView.tr.text("help1") + " " + ModelView.tr.text("help2") + " " + ModelView.tr.text("help3") + " " + ModelView.tr.text("help4")
            linkTitle: ModelView.tr.text("privacyMore")
            linkUrl: "https://example.org/privacy"
        }
    }
}
