import QtQuick
import QtQuick.Layouts
import Velmora

// The offer, under the settings' language pickers, to remake at once the Shortcuts made for the
// previous Siri language, or to put it away. Shown only while the model lists some; a successful
// run moves the window to the install page.
ColumnLayout {
    id: root

    readonly property TrView tr: ModelView.tr

    Layout.fillWidth: true
    spacing: 0
    visible: opacity > 0
    opacity: offer.shown ? 1 : 0

    Behavior on opacity {
        NumberAnimation {
            duration: 200
        }
    }

    LanguageSuggestionPresenter {
        id: offer
    }

    Row {
        Item {
            implicitWidth: 22
            implicitHeight: mark.height

            Symbol {
                id: mark

                anchors.centerIn: parent
                name: "character.bubble"
                size: 15
                color: Theme.primary
            }
        }

        Text {
            Layout.fillWidth: true
            text: offer.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.foreground
        }

        QuietLink {
            objectName: "notNow"
            Layout.leftMargin: 8
            title: root.tr.text("notNow")
            enabled: offer.phase !== ButtonPhase.Busy
            onClicked: offer.notNow()
        }

        StatefulButton {
            objectName: "makeReplacements"
            title: root.tr.text(offer.titleKey)
            busyTitle: root.tr.text("building")
            doneTitle: root.tr.text("built")
            failedTitle: root.tr.text(offer.failedKey)
            phase: offer.phase
            prominent: true
            minWidth: 120
            disabled: !offer.canMake
            onClicked: offer.make()
        }
    }

    SignConsentNote {
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 8
        visible: opacity > 0
        opacity: offer.asksConsent ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }
}
