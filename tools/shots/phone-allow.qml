import QtQuick
import Velmora

// The phone guide's allow scene: the page of Shortcuts, the alert over the blurred page, allow marked.
PhoneFrames {
    scene: Component {
        AllowScene {}
    }
    inputs: ({name: "Ask velmora", host: "velmora-desk.local", phoneTr: ModelView.phoneTr})
    longInputs: ({name: "Ask the kitchen assistant what to cook", host: "velmora-desktop-in-the-living-room.home.arpa", phoneTr: ModelView.phoneTr})
    between: [{caption: "alert", state: {allow: false}}]
}
