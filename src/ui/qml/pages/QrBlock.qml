import QtQuick
import QtQuick.Layouts
import Velmora

// A download link as a QR code on a white card, with how to use it and when it stops working.
// It comes and goes with a small scale and a fade (the fade alone under Reduce Motion); the
// link's address is never shown or named, only drawn.
ColumnLayout {
    id: root

    // A link is there to show.
    required property bool shown
    // Its QR code's modules, one pixel each.
    required property var modules
    // "Expires at …".
    required property string expiry

    // The last modules shown: the code stays drawn while the block fades out.
    property var drawn: root.modules

    visible: opacity > 0
    opacity: root.shown ? 1 : 0
    scale: root.shown || Motion.reduce ? 1 : 0.92
    spacing: 10
    onModulesChanged: {
        if (root.shown)
            root.drawn = root.modules;
    }

    Behavior on opacity {
        enabled: Motion.tx.animates
        TxAnimation {}
    }

    Behavior on scale {
        enabled: Motion.tx.animates
        TxAnimation {}
    }

    QrPicture {
        objectName: "qr"
        Layout.alignment: Qt.AlignHCenter
        size: 196 + 2 * 12
        modules: root.drawn
        edge: Theme.border
        Accessible.role: Accessible.Graphic
        Accessible.name: ModelView.tr.text("scan")
    }

    Text {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 320
        text: ModelView.tr.text("qrNote")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.muted
    }

    Text {
        objectName: "expiry"
        Layout.alignment: Qt.AlignHCenter
        text: root.expiry
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.muted
    }
}
