pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora
import VelmoraTest

// A phone scene on the iPhone's screen: its first frame (playing, on a clock that stands still),
// the frames between its beats, its last frame (not playing, as under Reduce Motion), and its last
// frame with long texts.
Gallery {
    id: root

    // The scene: a component whose root takes `play` and the inputs.
    required property Component scene
    // The scene's inputs besides `play`.
    required property var inputs
    // The same with long texts.
    required property var longInputs
    // The frames between, each {caption, state}: a last frame with those properties set back.
    property var between: []

    // One frame: the scene made on the phone's screen, `state` set on it afterwards.
    component Frame: ColumnLayout {
        id: frame

        required property string caption
        property bool play: false
        property var inputs: root.inputs
        property var state: ({})

        spacing: 6

        Component.onCompleted: {
            if (frame.play)
                Harness.useFakeClock();
            const s = root.scene.createObject(phone.screen, Object.assign({play: frame.play, width: 146, height: 306}, frame.inputs));
            if (frame.play)
                Harness.useRealClock();
            for (const name in frame.state)
                s[name] = frame.state[name];
        }

        Caption {
            text: frame.caption
        }

        IPhoneFrame {
            id: phone
        }
    }

    RowLayout {
        spacing: 18

        Frame {
            caption: "first frame"
            play: true
        }

        Repeater {
            model: root.between

            delegate: Frame {
                required property var modelData

                caption: modelData.caption
                state: modelData.state
            }
        }

        Frame {
            caption: "last frame"
        }

        Frame {
            caption: "long texts"
            inputs: root.longInputs
        }
    }
}
