import QtQuick
import Velmora

// The animated guide to installing the app on a desktop, in five steps: unpack the download, drag
// the app into Applications, meet the alert that it was not opened, open it anyway from the
// privacy settings, and find it running in the menu bar.
GuidePlayer {
    id: root

    captions: texts.captions
    stepLabels: texts.stepLabels
    previousHelp: texts.previousHelp
    nextHelp: texts.nextHelp
    stageHeight: 250
    scenes: [zip, drag, notOpened, openAnyway, menuBar]

    InstallGuideTexts {
        id: texts

        tr: ModelView.tr
    }

    Component {
        id: zip

        ZipScene {}
    }

    Component {
        id: drag

        DragScene {}
    }

    Component {
        id: notOpened

        NotOpenedScene {}
    }

    Component {
        id: openAnyway

        OpenAnywayScene {}
    }

    Component {
        id: menuBar

        MenuBarScene {}
    }
}
