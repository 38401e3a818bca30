pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Velmora

// The flow box, chips and their gliding highlight as laid out and driven by the pointer.
Item {
    id: root

    width: 400
    height: 300

    Component {
        id: flowBox

        FlowBox {
            spacing: 6

            Repeater {
                model: [Qt.size(30, 20), Qt.size(40, 26), Qt.size(50, 10)]

                Rectangle {
                    required property size modelData

                    implicitWidth: modelData.width
                    implicitHeight: modelData.height
                }
            }
        }
    }

    Component {
        id: chips

        Chips {
            width: 300
            label: "Try"
            items: ["Alpha", "Beta", "Gamma"]
        }
    }

    Component {
        id: spy

        SignalSpy {}
    }

    TestCase {
        id: testCase

        name: "Chips"
        when: windowShown

        function chipsOf(c) {
            const glide = c.children[1];
            const flow = glide.children[1].children[0];
            waitForItemPolished(flow);
            return {glide: glide, chips: Array.from(flow.children).filter(i => i.Glide.key !== "")};
        }

        function test_aFlowBoxWrapsAtItsWidth() {
            const box = createTemporaryObject(flowBox, root);
            tryCompare(box, "implicitWidth", 132);
            compare(box.implicitHeight, 26, "no width set: one line");
            box.width = 76;
            tryCompare(box, "implicitHeight", 42);
            compare(box.children[2].x, 0);
            compare(box.children[2].y, 32);
            box.width = 0;
            tryCompare(box, "implicitHeight", 68);
        }

        function test_chipsAreCapsulesThatHandOverTheirChoice() {
            const c = createTemporaryObject(chips, root);
            const picked = createTemporaryObject(spy, testCase, {target: c, signalName: "picked"});
            const parts = chipsOf(c);
            compare(parts.chips[2].x, parts.chips[1].x + parts.chips[1].width + 6);
            compare(parts.chips[0].height, 26);
            // The caption and the capsules share a baseline.
            const caption = c.children[0];
            compare(caption.y + caption.baselineOffset, parts.glide.y + parts.glide.baselineOffset);

            mouseClick(parts.chips[1]);
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "Beta");
        }

        function test_theHighlightFollowsThePointerOverTheCapsules() {
            const c = createTemporaryObject(chips, root);
            const parts = chipsOf(c);
            const tracker = parts.glide.tracker;
            mouseMove(parts.chips[0], 5, 5);
            tryCompare(tracker, "hovered", "Alpha");
            mouseMove(parts.chips[2], 5, 5);
            tryCompare(tracker, "hovered", "Gamma");
            compare(tracker.frame, Qt.rect(parts.chips[2].x, parts.chips[2].y, parts.chips[2].width, 26));
            mouseMove(root, 390, 290);
            tryCompare(tracker, "shown", false);
        }
    }
}
