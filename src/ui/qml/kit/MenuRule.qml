import QtQuick
import QtQuick.Templates as T
import Velmora

// A divider between groups of a MoreMenu's items.
T.MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 10
    rightPadding: 10
    implicitWidth: 160
    implicitHeight: 9

    contentItem: Rectangle {
        implicitHeight: 1
        color: Theme.border
    }
}
