import QtQuick
import QtTest
import Velmora

// The chunk stack puts its children in the order it is given by the slots they name, skipping
// hidden and empty ones, and follows their heights; a child of no listed slot stays put.
TestCase {
    id: testCase

    name: "ChunkStack"
    visible: true
    when: windowShown
    width: 200
    height: 200

    Component {
        id: stackComponent

        ChunkStack {
            property alias first: first
            property alias second: second
            property alias third: third

            width: 100
            spacing: 5

            Rectangle {
                id: first

                ChunkStack.slot: 0
                width: 100
                height: 10
            }

            Rectangle {
                id: second

                ChunkStack.slot: 1
                y: -7
                width: 100
                height: 20
            }

            Rectangle {
                id: third

                ChunkStack.slot: 2
                width: 100
                height: 30
            }
        }
    }

    function test_childrenStackInTheGivenOrder() {
        const stack = createTemporaryObject(stackComponent, testCase);
        stack.order = [2, 0];
        tryCompare(stack, "implicitHeight", 45);
        compare(stack.third.y, 0);
        compare(stack.first.y, 35);
        compare(stack.second.y, -7, "a slot not in the order is left where it is");

        stack.first.height = 50;
        tryCompare(stack, "implicitHeight", 85);

        stack.order = [0, 1, 2];
        tryCompare(stack, "implicitHeight", 110);
        compare(stack.first.y, 0);
        compare(stack.second.y, 55);
        compare(stack.third.y, 80);

        // Hidden or empty children take no room and no gap.
        stack.second.visible = false;
        tryCompare(stack.third, "y", 55);
        stack.first.height = 0;
        tryCompare(stack.third, "y", 0);
        compare(stack.implicitHeight, 30);
    }
}
