import QtQuick
import Velmora

// The phone guide's ask scene: the empty ringed field, the question typed, the answer and the tick.
PhoneFrames {
    scene: Component {
        AskScene {}
    }
    inputs: ({prompt: "What would you like to ask velmora?", phoneTr: ModelView.phoneTr})
    longInputs: ({prompt: "What would you like to ask velmora? Say it in a few words and wait for the answer: it can take a little while.", phoneTr: ModelView.phoneTr})
    between: [{caption: "question typed", state: {answered: false}}]
}
