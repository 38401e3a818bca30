// state: home-failed
import QtQuick

// The home page after the gateway could not start: the red dot, the short failure and the button
// to start it again.
HomeShot {}
