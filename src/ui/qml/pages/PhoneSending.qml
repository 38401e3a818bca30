import QtQuick
import QtQuick.Layouts
import Velmora

// Gets the Shortcut's file onto an iPhone: shown in the file manager to send it on, or through a
// one-time download link shown as a QR code. Outside `send` each card first makes a fresh copy.
ColumnLayout {
    id: root

    // The Shortcut on show.
    required property buildValue build
    // The page's state: the cards' busy flags, the offers and the link.
    required property InstallStepPresenter page

    readonly property TrView tr: ModelView.tr

    Layout.fillWidth: true
    spacing: 12

    UnsignedCopy {
        visible: root.page.showsUnsignedOffer
        build: root.build
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        DeliveryCard {
            objectName: "airdrop"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            symbol: "folder"
            tint: Theme.blue
            title: root.tr.text("airdrop")
            note: root.tr.text("airdropNote")
            enabled: root.page.finderEnabled
            busy: root.page.copying
            onClicked: root.page.reveal()
        }

        DeliveryCard {
            objectName: "scan"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            symbol: "qrcode"
            tint: Theme.purple
            title: root.tr.text("scan")
            note: root.tr.text("scanNote")
            enabled: root.page.qrEnabled
            busy: root.page.linking
            onClicked: root.page.makeLink()
        }
    }

    SignConsentNote {
        visible: root.page.showsSignNote
    }

    QrBlock {
        Layout.alignment: Qt.AlignHCenter
        shown: root.page.qrShown
        modules: root.page.qr
        expiry: root.page.expiryText
    }
}
