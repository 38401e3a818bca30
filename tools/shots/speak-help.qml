import QtQuick
import QtQuick.Layouts
import Velmora
import VelmoraTest

// The speaking help beside a section title with its popover open (the phone in the model's phone
// language), and the card with the phone in another language than the interface.
Gallery {
    id: root

    // The phone's texts of the second card.
    property TrView other: Harness.texts(ModelView.tr.lang === "de" ? "ja" : "de")

    pageWidth: 330
    implicitHeight: 680

    SectionTitle {
        text: ModelView.tr.text("activityTitle")

        SpeakHelp {
            open: true
        }
    }

    Item {
        Layout.preferredHeight: 270
    }

    Caption {
        text: "card, phone in " + root.other.lang
    }

    Rectangle {
        implicitWidth: otherLanguage.implicitWidth + 28
        Layout.preferredWidth: implicitWidth
        implicitHeight: otherLanguage.implicitHeight + 28
        radius: 10
        color: Theme.popover
        border.width: 1
        border.color: Theme.controlBorder

        SpeakHelpCard {
            id: otherLanguage

            x: 14
            y: 14
            width: 280
            tr: ModelView.tr
            phoneTr: root.other
        }
    }
}
