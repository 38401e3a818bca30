import QtQuick
import Velmora

// A small drawing of an iPhone, 156 by 316, the same in both appearances but for its screen: a
// dark body with a faint rim, the screen (146 by 306) and the island over it. What goes into the
// frame is drawn on the screen, cut at its rounded corners: the bezel is painted over it, because
// the software renderer clips to rectangles only. Keep the content's own corners inside the body
// (round them too), as the tiny corners of the screen's rectangle that lie outside it are not
// painted over.
Item {
    id: root

    // What the screen shows, laid out in 146 × 306 from its top-left corner.
    default property alias content: screenArea.data
    // The screen's area (a guide player's scenes go in it).
    readonly property alias screen: screenArea

    implicitWidth: 156
    implicitHeight: 316
    width: 156
    height: 316
    Accessible.ignored: true

    SoftShadow {
        anchors.fill: parent
        anchors.margins: -spread
        radius: 30
        blur: 12
        offsetY: 6
        color: Qt.rgba(0, 0, 0, 0.2)
    }

    PhoneFrameLayer {
        anchors.fill: parent
        color: PhoneColors.screen
    }

    Item {
        id: screenArea

        objectName: "screen"
        x: 5
        y: 5
        width: 146
        height: 306
        clip: true
    }

    PhoneFrameLayer {
        objectName: "bezel"
        anchors.fill: parent
        bezel: true
        color: PhoneColors.body
        rim: PhoneColors.rim
    }

    Rectangle {
        objectName: "island"
        x: (root.width - width) / 2
        y: 11
        width: 46
        height: 13
        radius: height / 2
        color: PhoneColors.island
        antialiasing: true
    }
}
