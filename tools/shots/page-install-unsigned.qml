// state: no-signer
import QtQuick

// A Shortcut for the iPhone made where nothing can sign: the notice in place of the signed-copy
// offer, the file card alone usable.
InstallPage {
    tokenId: "a1b2c3d4e5f6"
    target: "iphone"
}
