import QtQuick
import QtQuick.Layouts
import Velmora

// The offer shown while the Shortcut waiting to be sent is unsigned: a warning with a button
// that makes a signed copy replacing it (taking no press while one is made), and the consent
// note while signing has not been consented to. Where nothing can sign, it says only that.
ColumnLayout {
    id: root

    // The unsigned Shortcut's build.
    required property buildValue build

    Layout.fillWidth: true
    spacing: 8

    UnsignedCopyPresenter {
        id: offer

        tokenId: root.build.tokenId
    }

    // Without a signing tool a copy would be unsigned too: no offer, only why.
    Callout {
        objectName: "unsigned"
        visible: !ModelView.canSign
        style: BadgeStyle.Warning
        text: ModelView.tr.text("noSigningTool")
    }

    Callout {
        visible: ModelView.canSign
        style: BadgeStyle.Warning
        text: ModelView.tr.text("installSigning")

        ActionButton {
            objectName: "makeCopy"
            text: ModelView.tr.text(offer.titleKey)
            enabled: !offer.copying
            topPadding: 4
            bottomPadding: 4
            leftPadding: 10
            rightPadding: 10
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: offer.copy()
            onClicked: offer.copy()
        }
    }

    SignConsentNote {
        objectName: "consent"
        visible: ModelView.canSign && !ModelView.snapshot.appleSigning
    }
}
