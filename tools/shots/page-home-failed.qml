// state: home-failed
import QtQuick
import Velmora

// The home page after the gateway could not start: the red dot, the short failure and the button
// to start it again.
Gallery {
    pageWidth: 720

    HomePage {}
}
