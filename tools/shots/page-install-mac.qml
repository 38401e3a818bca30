// state: shortcut
import QtQuick

// A new Shortcut for this computer: the checklist, adding first.
InstallPage {
    tokenId: "a1b2c3d4e5f6"
    target: "mac"
}
