import QtQuick
import Velmora

// Callouts in the five tones: with and without a title, with a button, with a long text.
Gallery {
    pageWidth: 520
    spacing: 10

    Callout {
        style: BadgeStyle.Danger
        title: ModelView.tr.text("gatewayFailedShort")
        text: ModelView.tr.text("gatewayFailed")

        ActionButton {
            text: ModelView.tr.text("retry")
        }
    }

    Callout {
        style: BadgeStyle.Info
        text: ModelView.tr.text("plainHttp")
    }

    Callout {
        style: BadgeStyle.Warning
        title: ModelView.tr.text("moveTitle")
        text: ModelView.tr.text("moveOutside")
    }

    Callout {
        style: BadgeStyle.Success
        text: ModelView.tr.text("madeUnsignedNote")
    }

    Callout {
        style: BadgeStyle.Neutral
        title: ModelView.tr.text("importTitle")
        text: ModelView.tr.text("importWhy") + " " + ModelView.tr.text("importKeepNote") + " " + ModelView.tr.text("importKey")

        ActionButton {
            text: ModelView.tr.text("importButton")
            prominent: true
        }
    }
}
