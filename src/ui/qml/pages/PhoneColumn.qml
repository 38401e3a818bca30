import QtQuick
import QtQuick.Layouts
import Velmora

// The iPhone section of the install page, laid out by how far the Shortcut has come: a Shortcut
// that answers or is being tried shows its first answer, then the offer of another copy; one to
// send shows the sending first. The iPhone steps come last.
ColumnLayout {
    id: root

    // The Shortcut on show.
    required property buildValue build
    // The page's state, shared with the sending section.
    required property InstallStepPresenter page

    readonly property TrView tr: ModelView.tr

    spacing: 28

    FirstAnswer {
        objectName: "answerFirst"
        visible: root.page.offersAnother
        build: root.build
        answered: root.page.delivery === "installed"
    }

    ColumnLayout {
        visible: root.page.offersAnother
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: root.tr.text("installAnother")
        }

        Checkbox {
            objectName: "otherAccount"
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 4
            text: root.tr.text("installOtherAccount")
            on: root.page.otherAccount
            onFlipped: on => root.page.otherAccount = on
        }

        PhoneSending {
            objectName: "sendingAnother"
            build: root.build
            page: root.page
        }
    }

    PhoneSending {
        objectName: "sending"
        visible: !root.page.offersAnother
        build: root.build
        page: root.page
    }

    FirstAnswer {
        objectName: "answerLast"
        visible: !root.page.offersAnother
        build: root.build
        answered: false
    }

    PhoneSteps {
        build: root.build
        page: root.page
    }
}
