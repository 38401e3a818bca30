import QtQuick
import Velmora

// The install guide's menu-bar scene, first and last frame.
SceneFrames {
    scene: Component {
        MenuBarScene {}
    }
}
