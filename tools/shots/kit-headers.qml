import QtQuick
import QtQuick.Layouts
import Velmora

// Step headers in the four tints, one with a long title and an accessory; section titles with
// and without an info button.
Gallery {
    pageWidth: 620

    RowLayout {
        spacing: 8

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "link"
            tint: Tint.account
            title: ModelView.tr.t("accountTitle")
        }

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "bubble.left.and.bubble.right"
            tint: Tint.bot
            title: ModelView.tr.t("botTitle")
        }

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "waveform"
            tint: Tint.shortcut
            title: ModelView.tr.t("shortcutTitle")
        }

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "iphone"
            tint: Tint.phone
            title: ModelView.tr.t("phoneTitle")
        }
    }

    StepHeader {
        symbol: "tray.and.arrow.down"
        tint: Tint.bot
        title: ModelView.tr.t("importTitle") + " — " + ModelView.tr.t("importWhy")

        Note {
            width: 420
            horizontalAlignment: Text.AlignHCenter
            text: ModelView.tr.t("apiKeyStays")
        }
    }

    SectionTitle {
        text: ModelView.tr.t("apiKey")
    }

    SectionTitle {
        text: ModelView.tr.t("languageTitle")

        InfoButton {
            label: ModelView.tr.t("siriLang")
            text: ModelView.tr.t("siriWhere.3")
        }
    }
}
