import QtQuick
import Velmora

// The phone guide's locked scene: the switch off under its ring, then on.
PhoneFrames {
    scene: Component {
        LockedScene {}
    }
    inputs: ({name: "Ask velmora", phoneTr: ModelView.phoneTr})
    longInputs: ({name: "Ask the kitchen assistant what we should cook for dinner tonight", phoneTr: ModelView.phoneTr})
}
