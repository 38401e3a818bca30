import QtQuick
import QtQuick.Layouts
import Velmora

// A grey capsule standing for a line of text or a title in a guide's pictures.
Rectangle {
    implicitWidth: 40
    implicitHeight: 5
    // A fixed size, also in a layout short of room.
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    radius: height / 2
    color: Theme.fill
    antialiasing: true
}
