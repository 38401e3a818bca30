import QtQuick
import QtQuick.Layouts
import Velmora

// The help page: how to install the app (the animated guide, with its five steps also written
// out), four facts about how it works on this computer, and the stay-in-touch card. No info
// button here carries a link.
ColumnLayout {
    id: root

    // The install block's information button, whose popover lists the steps.
    readonly property InfoButton stepsInfo: allSteps

    // Asks the window to show another page; the help page never does.
    signal navigate(string page)

    spacing: 28

    HelpPresenter {
        id: help
    }

    ColumnLayout {
        objectName: "install"
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: ModelView.tr.text("helpInstall")

            InfoButton {
                id: allSteps

                objectName: "allSteps"
                label: ModelView.tr.text("phAllSteps")
                text: help.installSteps
                // Wide enough for a step to a line where it can, and no long word split.
                popoverWidth: 460
            }
        }

        InstallGuide {
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 6

            Symbol {
                name: "arrow.triangle.2.circlepath"
                size: 11
                color: Theme.muted
            }

            Text {
                Layout.fillWidth: true
                text: ModelView.tr.text("guideUpdate")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.muted
                wrapMode: Text.Wrap
            }
        }
    }

    ColumnLayout {
        objectName: "facts"
        Layout.fillWidth: true
        spacing: 8

        SectionTitle {
            text: ModelView.tr.text("sectionMac")
        }

        GroupBox {
            HelpFact {
                objectName: "privacy"
                symbol: "lock.fill"
                tint: Theme.blue
                title: ModelView.tr.text("privacyShort")
                info: ModelView.tr.text("activityNote")
            }

            HelpFact {
                objectName: "homeNetwork"
                symbol: "house.fill"
                tint: Theme.warning
                title: ModelView.tr.text("helpHomeNet")
                info: ModelView.tr.text("plainHttp")
            }

            HelpFact {
                objectName: "awake"
                symbol: "moon.zzz.fill"
                tint: Theme.indigo
                title: ModelView.tr.text("helpAwake")
                info: ModelView.tr.text("sleepNote")
            }

            HelpFact {
                objectName: "tool"
                symbol: "terminal.fill"
                tint: Theme.gray
                title: ModelView.tr.text("helpAgentShort")
                info: help.toolNote
            }
        }
    }

    StayInTouch {
        objectName: "stayInTouch"
    }
}
