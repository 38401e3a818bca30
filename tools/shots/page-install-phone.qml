// state: shortcut
import QtQuick

// A new Shortcut for the iPhone with its download link's QR code.
InstallPage {
    tokenId: "a1b2c3d4e5f6"
    target: "iphone"
    press: "scan"
}
