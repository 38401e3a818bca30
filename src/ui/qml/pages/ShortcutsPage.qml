pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora

// The Shortcuts the app has issued, in one card (working ones first, newest first in each group),
// with the offer of an entry Shortcut under them while none is listed; an empty state that leads
// to making a Shortcut while nothing is listed.
ColumnLayout {
    id: root

    // The page's state, for tests and shots.
    readonly property alias presenter: shortcuts
    // The rows' list.
    readonly property alias list: list

    // The window moves to another page.
    signal navigate(string page)

    spacing: 12

    ShortcutsPresenter {
        id: shortcuts
    }

    EmptyState {
        objectName: "empty"
        visible: shortcuts.empty
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: implicitHeight + 120
        title: ModelView.tr.text("emptyShortcuts")
        symbol: "waveform"
        note: ModelView.tr.text("emptyShortcutsNote")

        ActionButton {
            objectName: "makeOne"
            Layout.minimumWidth: 88 + leftPadding + rightPadding
            prominent: true
            text: ModelView.tr.text("makeOne")
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: clicked()
            // The Shortcut page, or the first setup step that is not done.
            onClicked: root.navigate(ModelView.makeShortcutPage)
        }
    }

    GroupBox {
        visible: !shortcuts.empty

        ListView {
            id: list

            // The same spring with Reduce Motion on: the list only settles, it does not travel far.
            readonly property motionCurve spring: Motion.spring(0.3, 0.85)

            objectName: "shortcutList"
            Layout.fillWidth: true
            implicitHeight: list.contentHeight
            interactive: false
            model: ModelView.shortcuts

            add: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            remove: Transition {
                NumberAnimation {
                    property: "opacity"
                    to: 0
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            displaced: Transition {
                NumberAnimation {
                    property: "y"
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            move: Transition {
                NumberAnimation {
                    property: "y"
                    duration: list.spring.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: list.spring.bezier
                }
            }

            delegate: ShortcutRow {
                id: shortcut

                required property int index

                width: list.width
                objectName: "shortcut-" + shortcut.tokenId
                tokenId: ModelView.shortcuts.keyAt(shortcut.index)

                Rectangle {
                    visible: shortcut.index > 0
                    x: 12
                    width: shortcut.width - 24
                    height: 1
                    color: Theme.border
                }
            }
        }
    }

    EntryOffer {
        objectName: "entryOffer"
        visible: shortcuts.offersEntry
        page: shortcuts
    }
}
