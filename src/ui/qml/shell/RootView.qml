pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The main window's content: the sidebar and the page column with its toolbar, the page (a
// spinner until the model has launched) and the toasts over its bottom; the alert about a bot
// whose name the bot service gave to a new session. Every page change goes through go(), which
// works out where it lands and in which direction, and animates it.
Item {
    id: root

    // The window's title: the current page's.
    readonly property string title: ModelView.tr.text(rules.titleKey)
    // The direction of the last page change: -1 towards an earlier page, else 1.
    property real dir: 1
    // The window's rules, for tests and shots.
    readonly property alias shell: rules

    // Shows `page`, or the first setup step not done when it is a step not open yet.
    function go(page: string) {
        const landing = rules.landing(page);
        if (landing === "")
            return;
        root.dir = rules.direction(landing);
        Motion.withAnimation(Motion.reduce ? Motion.easeOut(0.15) : Motion.snappy, function () {
            ModelView.go(landing);
        });
    }

    ShellPresenter {
        id: rules
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.window
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            objectName: "sidebar"

            Layout.fillHeight: true
            Layout.preferredWidth: 264
            Layout.minimumWidth: 248
            Layout.maximumWidth: 300
            shell: rules
            onNavigate: page => root.go(page)
        }

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.border
        }

        Item {
            id: column

            Layout.fillWidth: true
            Layout.fillHeight: true

            Toolbar {
                id: toolbar

                objectName: "toolbar"

                anchors.left: parent.left
                anchors.right: parent.right
                shell: rules
                onNavigate: page => root.go(page)
            }

            Item {
                anchors.top: toolbar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom

                Spinner {
                    objectName: "spinner"

                    anchors.centerIn: parent
                    implicitWidth: 32
                    implicitHeight: 32
                    visible: !ModelView.loaded
                    running: visible
                    color: Theme.muted
                }

                Detail {
                    objectName: "pages"

                    anchors.fill: parent
                    active: ModelView.loaded
                    shell: rules
                    dir: root.dir
                    onNavigate: page => root.go(page)
                }

                ToastStack {
                    objectName: "toasts"

                    anchors.fill: parent
                    toasts: rules.toasts
                }
            }
        }
    }

    Alert {
        objectName: "renamedAlert"

        readonly property noticeValue notice: ModelView.renamedNotice

        shown: notice.present
        title: ModelView.tr.fmt("createdSameName", {
            name: notice.name
        })
        message: rules.renamedMessage
        onDismissed: ModelView.clearRenamedNotice()

        ActionButton {
            objectName: "keepRenamed"

            text: ModelView.tr.text("cancel")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: ModelView.clearRenamedNotice()
        }

        ActionButton {
            objectName: "removeRenamed"

            text: ModelView.tr.text("removeFromVelmora")
            prominent: true
            destructive: true
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: {
                const key = ModelView.renamedNotice.key;
                ModelView.clearRenamedNotice();
                ModelView.removeBot(key);
            }
        }
    }
}
