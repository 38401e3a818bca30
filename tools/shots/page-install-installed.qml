// state: home
import QtQuick

// A Shortcut that already answers on the phone: its first answer, then another copy to send.
InstallPage {
    tokenId: "a1b2c3d4e5f6"
    target: "iphone"
}
