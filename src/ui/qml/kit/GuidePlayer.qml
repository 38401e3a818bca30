pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmora

// An animated, captioned step-by-step guide: a rounded stage drawing the shown step's scene, the
// step's caption between a back and a forward arrow, and a dot for each step. It advances by
// itself unless Reduce Motion is on, rests while the pointer is on the stage or the window cannot
// be seen, and steps with the arrows and the dots.
ColumnLayout {
    id: root

    // The caption of each step, already translated: as many steps as captions.
    required property list<string> captions
    // The spoken name of each step, one per caption (accessible names only).
    required property list<string> stepLabels
    required property real stageHeight
    // The arrows' help texts.
    required property string previousHelp
    required property string nextHelp
    // The scene of each step; the last one draws every later step. Each is made afresh whenever
    // its step shows (and when Reduce Motion changes) with `play` (false under Reduce Motion),
    // and fills the stage.
    required property list<Component> scenes
    // A GuideChrome around the scenes (a device frame), made once with the player; none draws them
    // on the stage directly.
    property Component chrome: null
    // The colour around the stage, which shows at its rounded corners.
    property color backdrop: Theme.window

    // The scene shown (the one entering, during a transition).
    readonly property Item scene: sceneLayer.shown ? sceneLayer.shown.scene : null
    readonly property alias sceneKey: state.sceneKey
    // The guide's timing (for the tests and the screenshots).
    readonly property TourPlayer player: tour

    spacing: 12

    // Steps by hand, inside the step animation.
    function step(change: var) {
        Motion.withAnimation(state.stepCurve, change);
    }

    // Replaces the scene: the new one enters and the old one leaves in the step's direction, with
    // the animation of the change that caused it (none outside a transaction).
    function showScene() {
        const leaving = sceneLayer.shown;
        sceneLayer.shown = null;
        if (leaving)
            leaving.leave(state.exitShift);
        if (state.sceneIndex < 0)
            return;
        const slot = slotComponent.createObject(sceneLayer, {
            content: root.scenes[state.sceneIndex],
            play: !Motion.reduce,
            x: state.enterShift,
            opacity: 0
        });
        sceneLayer.shown = slot;
        slot.x = 0;
        slot.opacity = 1;
    }

    // Makes the chrome in the player's own context: a Loader would make it in a context of its
    // own, where a component bound to its file (pragma ComponentBehavior: Bound) cannot be made.
    function makeChrome() {
        if (root.chrome)
            stage.chromeItem = root.chrome.createObject(chromeHolder, {
                width: Qt.binding(() => chromeHolder.width),
                height: Qt.binding(() => chromeHolder.height)
            }) as GuideChrome;
    }

    Component.onCompleted: {
        root.makeChrome();
        root.showScene();
    }

    TourPlayer {
        id: tour

        count: root.captions.length
        autoAdvance: !Motion.reduce
        running: root.visible
        hovering: stageHover.hovered
        hidden: !probe.windowVisible
        advanceCurve: state.advanceCurve
    }

    GuideState {
        id: state

        captions: root.captions
        stepLabels: root.stepLabels
        sceneCount: root.scenes.length
        index: tour.index
        forward: tour.forward
        reduce: Motion.reduce
        onSceneKeyChanged: root.showScene()
    }

    // One shown scene, filling its parent, with its part of the stage transition.
    component SceneSlot: Item {
        id: slot

        required property Component content
        required property bool play
        property Item scene: null
        property bool leaving: false

        width: parent ? parent.width : 0
        height: parent ? parent.height : 0

        function leave(shift: real) {
            slot.leaving = true;
            slot.x = shift;
            slot.opacity = 0;
            if (!fade.running)
                slot.destroy();
        }

        Component.onCompleted: {
            slot.scene = slot.content.createObject(slot, {play: slot.play});
            slot.scene.width = Qt.binding(() => slot.width);
            slot.scene.height = Qt.binding(() => slot.height);
        }

        Behavior on x {
            enabled: Motion.tx.animates

            TxAnimation {}
        }

        Behavior on opacity {
            enabled: Motion.tx.animates

            TxAnimation {
                id: fade

                onRunningChanged: {
                    if (!running && slot.leaving)
                        slot.destroy();
                }
            }
        }
    }

    Component {
        id: slotComponent

        SceneSlot {}
    }

    Item {
        id: stage

        // The frame around the scenes, if any.
        property GuideChrome chromeItem: null

        objectName: "stage"
        Layout.fillWidth: true
        Layout.preferredHeight: root.stageHeight
        clip: true
        Accessible.ignored: true

        StageBackground {
            anchors.fill: parent
        }

        Item {
            id: chromeHolder

            anchors.fill: parent
        }

        // The scenes, still while the window cannot be seen.
        Item {
            id: sceneLayer

            property SceneSlot shown: null

            parent: stage.chromeItem ? stage.chromeItem.screen : stage
            anchors.fill: parent
            visible: probe.windowVisible
        }

        CornerMask {
            anchors.fill: parent
            radius: 16
            color: root.backdrop
        }

        HoverHandler {
            id: stageHover
        }

        PointerProbe {
            id: probe

            anchors.fill: parent
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        spacing: 10

        IconButton {
            objectName: "previous"
            symbol: "chevron.left"
            help: root.previousHelp
            onClicked: root.step(() => tour.previous())
        }

        // Exactly 40 high, so the row keeps its height from step to step; a second line of a script
        // with tall lines may reach a little beyond rather than be cut.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40

            Text {
                id: caption

                objectName: "caption"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: state.caption
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.foreground
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: state.captionName

                // The old caption fades out, then the new one fades in.
                SequentialAnimation {
                    id: captionSwap

                    NumberAnimation {
                        target: caption
                        property: "opacity"
                        to: 0
                        duration: 100
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: Motion.easeIn(0.1).bezier
                    }

                    PropertyAction {
                        target: state
                        property: "captionIndex"
                        value: tour.index
                    }

                    PauseAnimation {
                        duration: 20
                    }

                    NumberAnimation {
                        target: caption
                        property: "opacity"
                        to: 1
                        duration: 250
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: Motion.easeOut(0.25).bezier
                    }
                }

                Connections {
                    target: tour

                    function onIndexChanged() {
                        captionSwap.restart();
                    }
                }
            }
        }

        IconButton {
            objectName: "next"
            symbol: "chevron.right"
            help: root.nextHelp
            onClicked: root.step(() => tour.next())
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 2

        Repeater {
            model: root.captions.length

            delegate: T.AbstractButton {
                id: dot

                required property int index
                readonly property bool current: dot.index === tour.index

                objectName: "dot" + dot.index
                implicitWidth: 18
                implicitHeight: 18
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: root.stepLabels[dot.index] ?? ""
                Accessible.selectable: true
                Accessible.selected: dot.current
                Accessible.onPressAction: dot.clicked()
                onClicked: root.step(() => tour.go(dot.index))

                contentItem: Item {
                    Rectangle {
                        anchors.centerIn: parent
                        width: 7
                        height: 7
                        radius: 3.5
                        color: dot.current ? Theme.primary : Theme.tertiary

                        Behavior on color {
                            ColorAnimation {
                                duration: 200
                                easing.type: Easing.BezierSpline
                                easing.bezierCurve: Motion.easeOut(0.2).bezier
                            }
                        }
                    }
                }

                background: Rectangle {
                    radius: width / 2
                    color: "transparent"
                    border.width: dot.visualFocus ? 2 : 0
                    border.color: Theme.focusRing
                }
            }
        }
    }
}
