import QtQuick
import Velmora

// The question-mark button that tells why Siri may not read answers aloud and where to change that
// on the iPhone: its popover explains in the interface language and shows the phone's setting in
// the phone's language. The card is made afresh at each opening, in the languages of that moment.
PopoverButton {
    id: root

    symbol: "questionmark.circle"
    label: ModelView.tr.text("speakWhy")

    content: Loader {
        active: root.open

        sourceComponent: SpeakHelpCard {
            tr: ModelView.tr
            phoneTr: ModelView.phoneTr
        }
    }
}
