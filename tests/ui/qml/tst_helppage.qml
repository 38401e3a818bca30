import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The help page: its texts in the interface language, no link in any information popover, and the
// stay-in-touch card sending the address through the usage client only when it is plausible.
TestCase {
    id: testCase

    name: "HelpPage"
    visible: true
    when: windowShown
    width: 700
    height: 900

    Component {
        id: pageComponent

        HelpPage {
            width: 640
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase);
        verify(page);
        return page;
    }

    function typeText(text) {
        for (const ch of text)
            keyClick(ch);
    }

    function infoButtons(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.symbol === "info.circle" && child.linkTitle !== undefined)
                found.push(child);
            infoButtons(child, found);
        }
        return found;
    }

    function test_stepsAndFactsFollowTheLanguage() {
        Harness.startModel();
        const page = makePage();
        const steps = findChild(page, "allSteps");
        compare(steps.label, ModelView.tr.text("phAllSteps"));
        const lines = steps.text.split("\n\n");
        compare(lines.length, 5);
        for (let n = 1; n <= 5; ++n)
            compare(lines[n - 1], n + ". " + ModelView.tr.text("help" + n));
        const tool = findChild(findChild(page, "tool"), "info");
        compare(tool.text, ModelView.tr.fmt("helpAgent", {path: "/usr/libexec/velmora/velmora"}));

        Harness.setLanguage("ja");
        compare(steps.label, ModelView.tr.text("phAllSteps"));
        compare(steps.text.split("\n\n")[0], "1. " + ModelView.tr.text("help1"));
        compare(tool.text, ModelView.tr.fmt("helpAgent", {path: "/usr/libexec/velmora/velmora"}));
        compare(findChild(findChild(page, "privacy"), "info").label, ModelView.tr.text("privacyShort"));
    }

    // The written-out steps read well in every language: a step takes at most two lines and no
    // line breaks inside the Japanese ドラッグ of the second.
    function test_theStepsPopoverGivesEachStepRoom() {
        Harness.startModel();
        const page = makePage();
        const steps = findChild(page, "allSteps");
        for (const lang of Harness.languages) {
            Harness.setLanguage(lang);
            steps.open = true;
            const popover = findChild(steps, "popover");
            tryCompare(popover, "opened", true);
            const text = findChild(steps, "explanation");
            const lineOf = at => text.positionToRectangle(at).y;
            const lineHeight = text.positionToRectangle(0).height;
            let from = 0;
            for (const step of steps.text.split("\n\n")) {
                const lines = Math.round((lineOf(from + step.length - 1) - lineOf(from)) / lineHeight) + 1;
                verify(lines <= 2, lang + ": \"" + step + "\" takes " + lines + " lines");
                from += step.length + 2;
            }
            if (lang === "ja") {
                const word = steps.text.indexOf("ドラッグ");
                verify(word > 0);
                compare(lineOf(word + 3), lineOf(word), "ドラッグ on one line");
            }
            steps.open = false;
            tryCompare(popover, "visible", false);
        }
    }

    function test_noInfoButtonCarriesALink() {
        Harness.startModel();
        const page = makePage();
        const buttons = infoButtons(page, []);
        compare(buttons.length, 5);
        for (const button of buttons)
            compare(button.linkTitle, "");
    }

    function test_subscribesOnlyAPlausibleAddressOncePerPress() {
        Harness.startModel();
        const page = makePage();
        const card = findChild(page, "stayInTouch");
        const field = findChild(card, "email");
        const button = findChild(card, "subscribe");
        const note = findChild(card, "note");
        compare(note.text, ModelView.tr.text("emailNote"));

        field.forceActiveFocus();
        typeText("me@example");
        verify(!button.enabled);
        keyClick(Qt.Key_Return);
        wait(20);
        compare(Harness.subscribed(), []);

        typeText(".org ");
        verify(button.enabled);
        Harness.hold("subscribe");
        keyClick(Qt.Key_Return);
        verify(!button.enabled, "one request at a time");
        keyClick(Qt.Key_Enter);
        Harness.release("subscribe");
        tryCompare(note, "text", ModelView.tr.text("emailSent"));
        compare(Harness.subscribed(), ["me@example.org"]);
        compare(field.text, "me@example.org ", "the address stays for another try");

        keyClick(Qt.Key_Backspace);
        compare(note.text, ModelView.tr.text("emailNote"));
        mouseClick(button);
        tryCompare(note, "text", ModelView.tr.text("emailSent"));
        compare(Harness.subscribed().length, 2);
    }

    function test_theRealUsageClientIsAskedAndLogsNothing() {
        // The real model and gateway host; the usage client has no network in tests: the request fails.
        Harness.startLive();
        const page = makePage();
        const card = findChild(page, "stayInTouch");
        card.presenter.email = "someone.private@example.org";
        mouseClick(findChild(card, "subscribe"));
        tryCompare(findChild(card, "note"), "text", ModelView.tr.text("emailFailed"));
        verify(!Harness.logContains("someone.private"), "the address is never logged");
    }
}
