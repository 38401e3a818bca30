import QtQuick
import Velmora

// Callouts in the five tones: with and without a title, with a button, with a long text.
Gallery {
    pageWidth: 520
    spacing: 10

    Callout {
        style: BadgeStyle.Danger
        title: ModelView.tr.t("gatewayFailedShort")
        text: ModelView.tr.t("gatewayFailed")

        ActionButton {
            text: ModelView.tr.t("retry")
        }
    }

    Callout {
        style: BadgeStyle.Info
        text: ModelView.tr.t("plainHttp")
    }

    Callout {
        style: BadgeStyle.Warning
        title: ModelView.tr.t("moveTitle")
        text: ModelView.tr.t("moveOutside")
    }

    Callout {
        style: BadgeStyle.Success
        text: ModelView.tr.t("madeUnsignedNote")
    }

    Callout {
        style: BadgeStyle.Neutral
        title: ModelView.tr.t("importTitle")
        text: ModelView.tr.t("importWhy") + " " + ModelView.tr.t("importKeepNote") + " " + ModelView.tr.t("importKey")

        ActionButton {
            text: ModelView.tr.t("importButton")
            prominent: true
        }
    }
}
