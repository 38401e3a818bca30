// state: login-pending
import QtQuick
import Velmora

// The login item waiting for the user's approval after a failed change: the start-at-login
// switch on, and the two notes under this computer's switches.
Gallery {
    pageWidth: 600

    SettingsPage {}
}
