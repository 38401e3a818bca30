// state: shortcut
import QtQuick

// A Shortcut to install, the target not chosen yet.
InstallPage {
    tokenId: "a1b2c3d4e5f6"
}
