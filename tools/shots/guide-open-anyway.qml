import QtQuick
import Velmora

// The install guide's OpenAnyway scene, first and last frame.
SceneFrames {
    scene: Component {
        OpenAnywayScene {}
    }
}
