import QtQuick
import QtQuick.Layouts
import Velmora
import VelmoraTest

// A guide scene on a stage: its first frame (playing, on a clock that stands still) over its last
// (not playing, as under Reduce Motion).
Gallery {
    id: root

    // The scene: a component whose root takes `play`.
    required property Component scene
    property real stageWidth: 460
    property real stageHeight: 250

    pageWidth: root.stageWidth

    Component.onCompleted: {
        Harness.useFakeClock();
        root.scene.createObject(first, {play: true, width: root.stageWidth, height: root.stageHeight});
        Harness.useRealClock();
        root.scene.createObject(last, {play: false, width: root.stageWidth, height: root.stageHeight});
    }

    Caption {
        text: "first frame"
    }

    StageBackground {
        id: first

        Layout.preferredWidth: root.stageWidth
        Layout.preferredHeight: root.stageHeight
        clip: true

        CornerMask {
            anchors.fill: parent
            z: 1
        }
    }

    Caption {
        text: "last frame"
    }

    StageBackground {
        id: last

        Layout.preferredWidth: root.stageWidth
        Layout.preferredHeight: root.stageHeight
        clip: true

        CornerMask {
            anchors.fill: parent
            z: 1
        }
    }
}
