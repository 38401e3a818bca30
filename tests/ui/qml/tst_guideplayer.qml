import QtQuick
import QtQuick.Window
import QtTest
import Velmora
import VelmoraTest

// The guide player: which scene shows and how it gets there, the caption and dots, the timing
// (on the harness's fake clock: hover and a hidden window pause it, a manual step holds it).
TestCase {
    id: testCase

    name: "GuidePlayer"
    visible: true
    when: windowShown
    width: 520
    height: 420

    Component {
        id: plain

        // Each scene is a rectangle that knows its step and its play flag.
        GuidePlayer {
            width: 480
            captions: ["zip", "drag", "done"]
            stepLabels: ["Step 1 of 3", "Step 2 of 3", "Step 3 of 3"]
            stageHeight: 200
            previousHelp: "Back"
            nextHelp: "Next"
            scenes: [first, second]

            Component {
                id: first

                Rectangle {
                    required property bool play
                    readonly property int scene: 0
                }
            }

            Component {
                id: second

                Rectangle {
                    required property bool play
                    readonly property int scene: 1
                }
            }
        }
    }

    Component {
        id: framed

        GuidePlayer {
            width: 480
            captions: ["one"]
            stepLabels: ["Step 1 of 1"]
            stageHeight: 200
            previousHelp: "Back"
            nextHelp: "Next"
            scenes: [only]
            chrome: Component {
                GuideChrome {
                    screen: inner

                    Item {
                        id: inner

                        objectName: "inner"
                        x: 20
                        y: 10
                        width: 100
                        height: 150
                    }
                }
            }

            Component {
                id: only

                Item {
                    required property bool play
                }
            }
        }
    }

    Component {
        id: hiddenWindow

        Window {
            property alias guide: guide

            width: 520
            height: 400

            // Its scene waits 0.5 s, then moves `at`, under a pulsing ring.
            GuidePlayer {
                id: guide

                width: 500
                captions: ["one", "two"]
                stepLabels: ["Step 1 of 2", "Step 2 of 2"]
                stageHeight: 200
                previousHelp: "Back"
                nextHelp: "Next"
                scenes: [ringed]

                Component {
                    id: ringed

                    Item {
                        id: scene

                        required property bool play
                        property int at: 0
                        readonly property alias script: script

                        BeatScript {
                            id: script

                            play: scene.play

                            Beat {
                                delay: 0.5
                                onRun: scene.at = 1
                            }
                        }

                        Rectangle {
                            width: 60
                            height: 22

                            Highlight {
                                itemRadius: 11
                                play: scene.play
                            }
                        }
                    }
                }
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function init() {
        // Away from where the stage will be: a pointer resting there would pause the tour.
        mouseMove(testCase, testCase.width - 2, testCase.height - 2);
    }

    function ready(guide) {
        tryVerify(() => !guide.player.hidden, 2000, "the window was reported visible");
        return guide.player;
    }

    function test_theSceneIsRebuiltForEachStepAndReduceMotion() {
        Motion.reduce = false;
        const g = createTemporaryObject(plain, testCase);
        const p = g.player;
        compare(g.sceneKey, "0-false");
        const s0 = g.scene;
        compare(s0.scene, 0);
        verify(s0.play);
        g.step(() => p.next());
        compare(g.sceneKey, "1-false");
        verify(g.scene !== s0);
        compare(g.scene.scene, 1);
        g.step(() => p.next());  // the last scene draws every later step
        compare(g.scene.scene, 1);
        const s2 = g.scene;
        Motion.reduce = true;
        compare(g.sceneKey, "2-true");
        verify(g.scene !== s2);
        verify(!g.scene.play);
        verify(!p.autoAdvance);
        // The dot of the shown step keeps the scene, and counts as forward.
        g.step(() => p.previous());
        verify(!p.forward);
        const shown = g.scene;
        mouseClick(findChild(g, "dot1"));
        compare(g.scene, shown);
        verify(p.forward);
    }

    function test_scenesSlideInTheStepsDirection() {
        Motion.reduce = false;
        const g = createTemporaryObject(plain, testCase);
        const p = g.player;
        const old = g.scene.parent;
        g.step(() => p.next());
        const entering = g.scene.parent;
        verify(entering.x > 20, entering.x);  // from the right
        tryVerify(() => old.x < -5, 1000, "the old scene leaves to the left");
        tryCompare(entering, "x", 0);
        g.step(() => p.previous());
        verify(g.scene.parent.x < -20, g.scene.parent.x);  // from the left
        tryCompare(g.scene.parent, "x", 0);

        // Under Reduce Motion they only fade.
        Motion.reduce = true;
        g.step(() => p.next());
        compare(g.scene.parent.x, 0);
        verify(g.scene.parent.opacity < 1);
        tryCompare(g.scene.parent, "opacity", 1);
    }

    function test_theCaptionAndDots() {
        const g = createTemporaryObject(plain, testCase);
        const caption = findChild(g, "caption");
        compare(caption.text, "zip");
        compare(caption.Accessible.name, "Step 1 of 3: zip");
        compare(findChild(g, "dot0").Accessible.name, "Step 1 of 3");
        verify(findChild(g, "dot0").Accessible.selected);
        verify(!findChild(g, "dot2").Accessible.selected);
        mouseClick(findChild(g, "dot2"));
        compare(g.player.index, 2);
        tryCompare(caption, "text", "done");
        tryCompare(caption, "opacity", 1);
        compare(caption.Accessible.name, "Step 3 of 3: done");
        verify(findChild(g, "dot2").Accessible.selected);
        mouseClick(findChild(g, "next"));
        compare(g.player.index, 0);
        mouseClick(findChild(g, "previous"));
        compare(g.player.index, 2);
        verify(!g.player.forward);

        // A long caption takes two lines at most, in a row that keeps its height.
        compare(caption.parent.height, 40);
        g.captions = ["a", "b", "a caption long enough to need a third line in the row of this guide, and then some more words again and again"];
        tryCompare(caption, "lineCount", 2);
        verify(caption.truncated);
        compare(caption.parent.height, 40);
        // A script with tall lines keeps its second line too.
        g.captions = ["a", "b", "次に、プライバシー設定で「このまま開く」をクリックして、もう一度開いてください。"];
        tryCompare(caption, "lineCount", 2);
        compare(caption.parent.height, 40);
    }

    function test_noCaptionsGiveOneSilentStep() {
        const g = createTemporaryObject(plain, testCase, {captions: [], stepLabels: []});
        compare(g.player.count, 1);
        compare(findChild(g, "caption").text, "");
        verify(!findChild(g, "dot0"));
        compare(g.scene.scene, 0);
        mouseClick(findChild(g, "next"));
        compare(g.player.index, 0);
    }

    function test_theTourAdvancesPausesOnHoverAndHoldsAfterAManualStep() {
        Motion.reduce = false;
        Harness.useFakeClock();
        const g = createTemporaryObject(plain, testCase);
        const p = ready(g);
        Harness.advance(4.1);
        compare(p.index, 0);
        Harness.advance(0.2);
        compare(p.index, 1);

        // A manual step holds the tour for 10 s.
        mouseClick(findChild(g, "next"));
        compare(p.index, 2);
        Harness.advance(9.9);
        compare(p.index, 2);
        Harness.advance(0.2);
        compare(p.index, 0);

        // The pointer on the stage pauses it with the time that was left; on the caption row not.
        const stage = findChild(g, "stage");
        Harness.advance(1.0);
        mouseMove(findChild(g, "caption"), 5, 5);
        verify(!p.paused);
        mouseMove(stage, 50, 50);
        tryVerify(() => p.paused);
        compare(Harness.pendingWakes(), 0);
        Harness.advance(100);
        compare(p.index, 0);
        mouseMove(testCase, testCase.width - 2, testCase.height - 2);
        tryVerify(() => !p.paused);
        Harness.advance(2.9);
        compare(p.index, 0);
        Harness.advance(0.2);
        compare(p.index, 1);
    }

    function test_aGuideInAHiddenWindowRunsNoTimers() {
        Motion.reduce = false;
        Harness.useFakeClock();
        const w = createTemporaryObject(hiddenWindow, testCase);
        w.show();
        const g = w.guide;
        const p = ready(g);
        g.step(() => p.go(1));
        const scene = g.scene;
        const ring = findChild(scene, "pulse");
        verify(ring.running);
        verify(scene.script.waiting);
        verify(Harness.pendingWakes() > 0);

        w.hide();
        tryVerify(() => p.hidden);
        verify(p.paused);
        compare(Harness.pendingWakes(), 0);
        verify(!ring.running);
        verify(!scene.script.waiting);
        Harness.advance(60);
        compare(p.index, 1);
        compare(scene.at, 0);

        w.show();
        tryVerify(() => !p.hidden);
        verify(ring.running);
        verify(scene.script.waiting);
        Harness.advance(0.5);
        compare(scene.at, 1);
    }

    function test_aChromeHoldsTheScenes() {
        const g = createTemporaryObject(framed, testCase);
        const inner = findChild(g, "inner");
        compare(g.scene.parent.parent.parent, inner);
        compare(g.scene.width, inner.width);
    }
}
