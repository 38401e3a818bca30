// state: login-pending
import QtQuick
import Velmora

// The notes under the start-at-login switch, both at once: the failed change first, then the
// registration waiting for approval with its button; and the reset-everything row under them.
Gallery {
    pageWidth: 520
    spacing: 8

    LoginItemNotes {}

    ResetRow {}
}
