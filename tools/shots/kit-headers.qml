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
            title: ModelView.tr.text("accountTitle")
        }

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "bubble.left.and.bubble.right"
            tint: Tint.bot
            title: ModelView.tr.text("botTitle")
        }

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "waveform"
            tint: Tint.shortcut
            title: ModelView.tr.text("shortcutTitle")
        }

        StepHeader {
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            symbol: "iphone"
            tint: Tint.phone
            title: ModelView.tr.text("phoneTitle")
        }
    }

    StepHeader {
        symbol: "tray.and.arrow.down"
        tint: Tint.bot
        title: ModelView.tr.text("importTitle") + " — " + ModelView.tr.text("importWhy")

        Note {
            width: 420
            horizontalAlignment: Text.AlignHCenter
            text: ModelView.tr.text("apiKeyStays")
        }
    }

    SectionTitle {
        text: ModelView.tr.text("apiKey")
    }

    SectionTitle {
        text: ModelView.tr.text("languageTitle")

        InfoButton {
            label: ModelView.tr.text("siriLang")
            text: ModelView.tr.text("siriWhere.3")
        }
    }
}
