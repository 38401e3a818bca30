import QtQuick
import QtQuick.Layouts
import Velmora

// What to do on the iPhone once the file is there: the title with every numbered step behind an
// info button, the phone's language, and the walkthrough. Texts about the phone are in its
// language; the title and the picker's tooltip are in the interface's.
ColumnLayout {
    id: root

    // The Shortcut on show.
    required property buildValue build
    // The page's state: the numbered steps, the phone languages.
    required property InstallStepPresenter page

    Layout.fillWidth: true
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        SectionTitle {
            Layout.fillWidth: true
            text: ModelView.tr.text("onIphone")

            InfoButton {
                objectName: "allSteps"
                label: ModelView.phoneTr.text("phAllSteps")
                text: root.page.stepsText
            }
        }

        MenuPicker {
            id: phoneLang

            objectName: "phoneLang"
            options: root.page.phoneLangOptions
            value: root.page.phoneLang
            label: ModelView.tr.text("phoneLang")
            onPicked: value => root.page.choosePhoneLang(value)

            HelpTip {
                parent: phoneLang
                text: ModelView.tr.text("phoneLang")
                visible: phoneLang.hovered && !phoneLang.popup.visible
            }
        }
    }

    PhoneGuide {
        objectName: "phoneGuide"
        Layout.fillWidth: true
        build: root.build
    }
}
