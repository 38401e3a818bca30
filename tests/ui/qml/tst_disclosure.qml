import QtQuick
import QtTest
import Velmora
import VelmoraTest

// A disclosure asks its caller to open and close, and shows its content only while open.
Item {
    id: root

    width: 400
    height: 300

    Component {
        id: section

        Disclosure {
            id: d

            property alias box: box

            width: 300
            title: "More"
            open: false
            onToggled: open => d.open = open

            Rectangle {
                id: box

                implicitHeight: 50
            }
        }
    }

    TestCase {
        id: testCase

        name: "Disclosure"
        when: windowShown

        // The first item under `item` that a screen reader calls `name`.
        function named(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.Accessible.name === name)
                    return child;
                const found = named(child, name);
                if (found)
                    return found;
            }
            return null;
        }

        function cleanup() {
            Harness.reset();
        }

        function test_theHeaderToggles_data() {
            return [{tag: "spring", reduce: false}, {tag: "reduce motion", reduce: true}];
        }

        function test_theHeaderToggles(data) {
            Motion.reduce = data.reduce;
            const d = createTemporaryObject(section, root);
            compare(d.height, 40);
            verify(!d.box.visible);
            const header = named(d, "More");
            compare(header.Accessible.role, Accessible.Button);
            compare(header.Accessible.description, "collapsed");
            mouseClick(d, 150, 20);
            verify(d.open);
            compare(header.Accessible.description, "expanded");
            // A spring passes its end value on the way: compare once it has run its course.
            wait((data.reduce ? Motion.easeOut(0.15) : Motion.spring(0.28, 0.85)).duration);
            tryCompare(d, "height", 40 + 12 + 50);
            verify(d.box.visible);
            // Under Reduce Motion the content fades in place; otherwise it ends in place too.
            compare(d.box.mapToItem(d, 0, 0).y, 52);
            mouseClick(d, 150, 20);
            verify(!d.open);
            tryCompare(d, "height", 40);
        }

        function test_openFromTheStartShowsAtOnce() {
            const d = createTemporaryObject(section, root, {open: true});
            compare(d.shown, 1);
            compare(d.height, 102);
        }
    }
}
