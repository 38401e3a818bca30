import QtQuick
import QtQuick.Templates as T
import Velmora

// A borderless button that copies a text to the clipboard and shows a green check mark for
// 1.2 s after each press; its tooltip says "copy", then "copied".
T.AbstractButton {
    id: root

    // What is copied.
    required property string copyText

    readonly property bool copied: feedback.copied

    implicitWidth: 18
    implicitHeight: 18
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: ModelView.tr.text(root.copied ? "copied" : "copy")
    Accessible.onPressAction: feedback.copy(root.copyText)
    onClicked: feedback.copy(root.copyText)

    CopyFeedback {
        id: feedback
    }

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "doc.on.doc"
            color: Theme.muted
            opacity: root.copied ? 0 : 1
            scale: root.copied ? 0.6 : 1

            Behavior on opacity {
                NumberAnimation {
                    duration: 150
                }
            }

            Behavior on scale {
                NumberAnimation {
                    duration: 150
                }
            }
        }

        Symbol {
            anchors.centerIn: parent
            name: "checkmark"
            color: Theme.success
            opacity: root.copied ? 1 : 0
            scale: root.copied ? 1 : 0.6

            Behavior on opacity {
                NumberAnimation {
                    duration: 150
                }
            }

            Behavior on scale {
                NumberAnimation {
                    duration: 150
                }
            }
        }
    }

    HelpTip {
        parent: root
        text: ModelView.tr.text(root.copied ? "copied" : "copy")
        visible: root.hovered
    }
}
