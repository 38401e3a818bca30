// state: shortcut
import QtQuick
import QtQuick.Layouts
import Velmora

// The delivery blocks: numbered steps (done, current, open; a warning note; a Markdown hint), the
// delivery cards (normal, busy, disabled), the signing note and the unsigned-copy offer.
Gallery {
    pageWidth: 520
    spacing: 10

    Caption {
        text: "StepRow: done+current, current with a warning note, open with a hint"
    }

    GroupBox {
        StepRow {
            number: 1
            done: true
            current: true
            title: ModelView.tr.text("installAdded")
            note: ModelView.tr.text("installAddNote")

            ActionButton {
                text: ModelView.tr.text("installAdd")
            }
        }

        StepRow {
            number: 2
            done: false
            current: true
            title: ModelView.tr.text("installTry")
            note: ModelView.tr.fmt("installTaken", {name: "Ask velmora"})
            warn: true

            ActionButton {
                prominent: true
                text: ModelView.tr.text("installTryButton")
            }
        }

        StepRow {
            number: 3
            done: false
            current: false
            title: ModelView.tr.text("installOnPhone")
            hint: "Delete the *old* Shortcut first, then **add** this one."
        }
    }

    Caption {
        text: "DeliveryCard: normal, busy, disabled"
    }

    RowLayout {
        spacing: 12

        DeliveryCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            symbol: "folder"
            tint: Theme.primary
            title: ModelView.tr.text("airdrop")
            note: ModelView.tr.text("airdropNote")
        }

        DeliveryCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            symbol: "qrcode"
            tint: Theme.success
            title: ModelView.tr.text("scan")
            note: ModelView.tr.text("scanNote")
            busy: true
        }

        DeliveryCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            symbol: "iphone.radiowaves.left.and.right"
            tint: Theme.warning
            title: ModelView.tr.text("installOther")
            note: ModelView.tr.text("installOtherNote")
            enabled: false
        }
    }

    Caption {
        text: "SignConsentNote; UnsignedCopy (no consent yet)"
    }

    SignConsentNote {}

    UnsignedCopy {
        build: ModelView.build
    }
}
