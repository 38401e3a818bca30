import QtQuick
import Velmora

// A shot of the home page given its width as the window's detail area gives it.
Item {
    id: root

    property real pageWidth: 720
    property alias page: page
    property int settle: 400

    implicitWidth: root.pageWidth + 40
    implicitHeight: page.implicitHeight + 40

    HomePage {
        id: page

        x: 20
        y: 20
        width: root.pageWidth
    }
}
