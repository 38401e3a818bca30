import QtQuick
import QtTest
import Velmora

TestCase {
    id: testCase

    name: "GroupBox"
    // Shown, so that its views take input and are laid out (a TestCase is hidden by default).
    visible: true
    when: windowShown
    width: 500
    height: 400

    Component {
        id: one

        GroupBox {
            width: 300

            Row {
                Text {
                    text: "Only"
                }
            }
        }
    }

    Component {
        id: three

        GroupBox {
            width: 300

            Row {
                Text {
                    text: "First"
                }
            }

            Row {
                visible: false
            }

            Repeater {
                model: 2

                Row {
                    Text {
                        text: "Repeated"
                    }
                }
            }
        }
    }

    function test_aDividerBetweenEachTwoShownRows() {
        const single = createTemporaryObject(one, testCase);
        compare(single.dividers.length, 0);
        const box = createTemporaryObject(three, testCase);
        tryVerify(function () { return box.dividers.length === 2; });
        // Each divider sits on the top of the row it separates from the one above.
        compare(box.dividers[0], 40);
        compare(box.dividers[1], 80);
    }
}
