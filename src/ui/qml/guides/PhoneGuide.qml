pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The animated guide to the Shortcut's first steps on the iPhone, drawn on a phone: add it, let it
// run while locked, allow its connection at the first run, and ask it a question. What the phone
// shows is in the phone's language, the guide's navigation in the interface's. A change of either
// language, or of the build, redraws it at the same step.
GuidePlayer {
    id: root

    // The Shortcut being installed (its name, host, prompt and whether it has an end word).
    required property buildValue build

    captions: texts.captions
    stepLabels: texts.stepLabels
    previousHelp: texts.previousHelp
    nextHelp: texts.nextHelp
    stageHeight: 340
    scenes: [add, locked, allow, ask]
    chrome: phone

    PhoneGuideTexts {
        id: texts

        tr: ModelView.tr
        phoneTr: ModelView.phoneTr
        hasEndWord: root.build.hasEndWord
    }

    Component {
        id: phone

        GuideChrome {
            screen: frame.screen

            IPhoneFrame {
                id: frame

                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: add

        AddScene {
            name: root.build.name
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: locked

        LockedScene {
            name: root.build.name
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: allow

        AllowScene {
            name: root.build.name
            host: root.build.host
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: ask

        AskScene {
            prompt: root.build.prompt
            phoneTr: ModelView.phoneTr
        }
    }
}
