import QtQuick
import Velmora

// The install guide's Zip scene, first and last frame.
SceneFrames {
    scene: Component {
        ZipScene {}
    }
}
