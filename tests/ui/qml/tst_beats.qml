import QtQuick
import QtTest
import Velmora
import VelmoraTest

// A scene's beat script as QML writes it: each action in its own animation transaction, every
// action at once when not playing, nothing waiting while the script cannot be seen.
TestCase {
    id: testCase

    name: "Beats"
    // Shown: a script waits only while it can be seen.
    visible: true
    when: windowShown
    width: 100
    height: 100

    Component {
        id: scene

        Item {
            id: root

            required property bool play
            // Each action: [index, the transaction's duration in ms when it ran].
            property var log: []
            readonly property alias script: script

            BeatScript {
                id: script

                play: root.play

                Beat {
                    delay: 0.4
                    curve: Motion.easeInOut(0.8)
                    onRun: root.log = root.log.concat([[0, Motion.tx.duration]])
                }

                Beat {
                    delay: 0.9
                    curve: Motion.easeOut(0.15)
                    onRun: root.log = root.log.concat([[1, Motion.tx.duration]])
                }

                Beat {
                    delay: 0.9
                    curve: Motion.spring(0.45, 0.75)
                    onRun: root.log = root.log.concat([[2, Motion.tx.duration]])
                }
            }
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_notPlayingRunsEveryActionAtOnceUnanimated() {
        Harness.useFakeClock();
        const s = createTemporaryObject(scene, testCase, {play: false});
        compare(s.log, [[0, 0], [1, 0], [2, 0]]);
        compare(s.script.applied, 3);
        compare(Harness.pendingWakes(), 0);
    }

    function test_playingRunsEachActionInItsTransactionOnTime() {
        Harness.useFakeClock();
        const s = createTemporaryObject(scene, testCase, {play: true});
        compare(s.log, []);
        Harness.advance(0.39);
        compare(s.log.length, 0);
        Harness.advance(0.01);
        compare(s.log, [[0, 800]]);
        Harness.advance(0.9);
        compare(s.log, [[0, 800], [1, 150]]);
        Harness.advance(0.9);
        compare(s.log.length, 3);
        compare(s.log[2][1], Motion.spring(0.45, 0.75).duration);
        verify(!s.script.waiting);
    }

    function test_aHiddenScriptWaitsForNothingAndResumesWithWhatWasLeft() {
        Harness.useFakeClock();
        const s = createTemporaryObject(scene, testCase, {play: true});
        Harness.advance(0.5);  // 0.1 into the second pause
        s.visible = false;
        verify(!s.script.waiting);
        compare(Harness.pendingWakes(), 0);
        Harness.advance(60);
        compare(s.log.length, 1);
        s.visible = true;
        verify(s.script.waiting);
        Harness.advance(0.79);
        compare(s.log.length, 1);
        Harness.advance(0.01);
        compare(s.log.length, 2);
    }

    function test_aDestroyedScriptRunsNoMore() {
        Harness.useFakeClock();
        const s = createTemporaryObject(scene, testCase, {play: true});
        Harness.advance(0.4);
        const log = s.log;
        s.destroy();
        wait(0);
        compare(Harness.pendingWakes(), 0);
        compare(log.length, 1);
    }
}
