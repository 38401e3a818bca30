import QtQuick
import Velmora

// The install guide's Drag scene, first and last frame.
SceneFrames {
    scene: Component {
        DragScene {}
    }
}
