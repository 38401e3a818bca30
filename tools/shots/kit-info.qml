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
            text: ModelView.tr.t("startAtLogin")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
        }
        info: InfoButton {
            label: ModelView.tr.t("startAtLogin")
            text: ModelView.tr.t("startAtLoginNote")
        }
    }

    InlineInfo {
        Layout.preferredWidth: 240
        label: Text {
            text: ModelView.tr.t("showMenuBarNote")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.foreground
            wrapMode: Text.Wrap
        }
        info: InfoButton {
            label: ModelView.tr.t("showMenuBar")
            text: ModelView.tr.t("windowNote")
        }
    }

    SectionTitle {
        text: ModelView.tr.t("usageShare")

        InfoButton {
            open: true
            label: ModelView.tr.t("usageWhatsSent")
            text: ModelView.tr.t("help1") + " " + ModelView.tr.t("help2") + " " + ModelView.tr.t("help3") + " " + ModelView.tr.t("help4")
            linkTitle: ModelView.tr.t("privacyMore")
            linkUrl: "https://example.org/privacy"
        }
    }
}
