import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase

    name: "InfoButton"
    // Shown, so that its views take input and are laid out (a TestCase is hidden by default).
    visible: true
    when: windowShown
    width: 500
    height: 400

    Component {
        id: infoButton

        InfoButton {
            x: 20
            y: 20
            label: "What is sent"
            text: "Counts only."
            linkTitle: "Privacy"
            linkUrl: "https://example.org/privacy"
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function popover(button) {
        return findChild(button, "popover");
    }

    function test_aClickOpensAndAPressOutsideCloses() {
        const button = createTemporaryObject(infoButton, testCase);
        mouseClick(button);
        verify(button.open);
        tryCompare(popover(button), "opened", true);
        mousePress(testCase, 480, 380);
        tryCompare(button, "open", false);
        mouseRelease(testCase, 480, 380);
        verify(!popover(button).visible);
    }

    function test_aSecondClickClosesEscapeToo() {
        const button = createTemporaryObject(infoButton, testCase);
        mouseClick(button);
        tryCompare(popover(button), "opened", true);
        mouseClick(button);
        tryCompare(popover(button), "visible", false);
        verify(!button.open);

        mouseClick(button);
        tryCompare(popover(button), "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(button, "open", false);
    }

    function test_theLinkOpensOnlyAWebAddress() {
        const button = createTemporaryObject(infoButton, testCase);
        button.open = true;
        tryCompare(popover(button), "opened", true);
        mouseClick(findChild(button, "link"));
        compare(Harness.opened, ["https://example.org/privacy"]);

        button.linkUrl = "file:///etc/passwd";
        ignoreWarning(/Refused to open file:/);
        mouseClick(findChild(button, "link"));
        compare(Harness.opened.length, 1);
    }
}
