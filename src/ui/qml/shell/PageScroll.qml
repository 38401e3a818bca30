pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// One page of the page column in its own scroll view: the developer banner (developer mode only),
// the first-run notices, then the page: the setup steps' host, where one step slides out as the
// next slides in, or a full page loaded from the module (nothing while its file is not there).
// The content is at most 600 wide, centred, and fills at least the visible height.
Flickable {
    id: root

    // "steps" for the setup steps' host, else the name of the full page.
    required property string key
    // The window's rules.
    required property ShellPresenter shell
    // The direction of the last page change: a step comes in from 24 × dir across.
    property real dir: 1
    // The user scrolled (a developer start at the bottom no longer follows the content).
    property bool moved: false

    // A page asked for another page; the root view decides where it lands.
    signal navigate(string page)
    // A step view built at visit count `visit` says it is done.
    signal stepFinished(string step, int visit)

    // Brings `target` (an item inside the page) to the top of the visible area, as far as the
    // content allows; with the standard spring, or at once under Reduce Motion.
    function reveal(target: Item) {
        const top = target.mapToItem(root.contentItem, 0, 0).y;
        const to = Math.max(0, Math.min(top, root.contentHeight - root.height));
        Motion.withAnimation(Motion.reduce ? Motion.none() : Motion.snappy, function () {
            root.contentY = to;
        });
    }

    contentWidth: width
    contentHeight: Math.max(root.height, column.implicitHeight)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    onMovementStarted: root.moved = true
    onContentHeightChanged: {
        if (root.shell.scrollBottom && !root.moved)
            root.contentY = Math.max(0, root.contentHeight - root.height);
    }

    Behavior on contentY {
        enabled: Motion.tx.animates

        TxAnimation {}
    }

    T.ScrollBar.vertical: T.ScrollBar {
        id: bar

        policy: T.ScrollBar.AsNeeded
        minimumSize: 0.08
        padding: 2

        contentItem: Rectangle {
            implicitWidth: 6
            radius: width / 2
            color: Theme.tertiary
            opacity: bar.active && bar.size < 1 ? 1 : 0

            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                }
            }
        }
    }

    ColumnLayout {
        id: column

        x: (root.width - width) / 2
        width: Math.max(0, Math.min(600, root.width - 64))
        spacing: 0

        Badge {
            objectName: "devBanner"

            Layout.topMargin: 12
            Layout.alignment: Qt.AlignHCenter
            visible: root.shell.dev
            text: ModelView.tr.text("devBanner")
            style: BadgeStyle.Info
        }

        FirstRunNotices {
            Layout.topMargin: 16
            Layout.fillWidth: true
        }

        Swap {
            id: steps

            objectName: "steps"

            // The step shown; it stays once the window has left the steps, while this view leaves.
            property string stepPage: ""

            Layout.topMargin: 24
            Layout.bottomMargin: 48
            Layout.fillWidth: true
            visible: root.key === "steps"
            key: root.key === "steps" ? steps.stepPage : ""
            shift: 24 * root.dir
            delegate: stepMaker

            Binding {
                target: steps
                property: "stepPage"
                value: root.shell.stepPage
                when: root.shell.stepPage !== "" && steps.enabled
                restoreMode: Binding.RestoreNone
            }
        }

        Loader {
            id: page

            objectName: "page"

            Layout.topMargin: 12
            Layout.bottomMargin: 48
            Layout.fillWidth: true
            visible: root.key !== "steps"
            active: root.key !== "steps"
            source: page.active ? root.shell.pageUrl(root.key) : ""
            onLoaded: {
                const view = page.item;
                if (view["navigate"])
                    view["navigate"].connect(to => root.navigate(to));
                if (view["reveal"])
                    view["reveal"].connect(target => root.reveal(target));
            }
        }
    }

    Component {
        id: stepMaker

        Loader {
            id: step

            required property string key
            // The visit count of the moment the step view was shown: it follows the window's visits
            // while the step is the one shown, and keeps its last value once the view is leaving.
            property int builtVisit: -1

            objectName: "step-" + step.key
            source: root.shell.pageUrl(step.key)
            onLoaded: {
                const view = step.item;
                const finished = () => root.stepFinished(step.key, step.builtVisit);
                for (const name of ["done", "built"]) {
                    if (view[name])
                        view[name].connect(finished);
                }
                // Making a Shortcut from the install step always goes to the Shortcut page.
                if (view["make"])
                    view["make"].connect(() => root.navigate("shortcut"));
            }

            Binding {
                target: step
                property: "builtVisit"
                value: ModelView.visit
                when: ModelView.page === step.key && step.enabled
                restoreMode: Binding.RestoreNone
            }
        }
    }
}
