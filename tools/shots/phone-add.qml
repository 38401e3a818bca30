import QtQuick
import Velmora

// The phone guide's add scene: the banner, the sheet up with the blue button, the added Shortcut.
PhoneFrames {
    scene: Component {
        AddScene {}
    }
    inputs: ({name: "Ask velmora", phoneTr: ModelView.phoneTr})
    longInputs: ({name: "Ask the kitchen assistant what we should cook for dinner tonight", phoneTr: ModelView.phoneTr})
    between: [{caption: "sheet up", state: {tap: false, added: false}}]
}
