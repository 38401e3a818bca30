import QtQuick
import Velmora

// The install guide's NotOpened scene, first and last frame.
SceneFrames {
    scene: Component {
        NotOpenedScene {}
    }
}
