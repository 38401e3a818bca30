import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The speaking help: the button's glyph, its popover and the card's two languages.
TestCase {
    id: testCase

    name: "SpeakHelp"
    visible: true
    when: windowShown
    width: 420
    height: 460

    Component {
        id: speakHelp

        SpeakHelp {
            x: 200
            y: 10
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function card(help) {
        const popover = findChild(help, "popover");
        return popover.contentItem.item;
    }

    function test_theGlyphDarkensWhileHoveredOrOpen() {
        const help = createTemporaryObject(speakHelp, testCase);
        const glyph = findChild(help, "glyph");
        compare(glyph.name, "questionmark.circle");
        compare(String(glyph.color), String(Theme.muted));
        mouseMove(help, 8, 11);
        tryCompare(glyph, "color", Theme.foreground);
        mouseMove(testCase, 10, 400);
        tryCompare(glyph, "color", Theme.muted);
        // Open, it stays dark without the pointer.
        help.open = true;
        compare(String(glyph.color), String(Theme.foreground));
        compare(help.width, 16);
        compare(help.height, 22);
    }

    function test_theCardIsMadeAtEachOpeningAndGoesWhenClosed() {
        Harness.startModel();
        const help = createTemporaryObject(speakHelp, testCase);
        compare(card(help), null);
        mouseClick(help);
        tryCompare(findChild(help, "popover"), "opened", true);
        const first = card(help);
        verify(first !== null);
        compare(first.width, 280);
        mouseClick(help);
        tryCompare(help, "open", false);
        compare(card(help), null);
    }

    function test_proseInTheInterfaceLanguageTheMiniatureInThePhones() {
        Harness.startModel();
        Harness.setLanguage("de");
        const help = createTemporaryObject(speakHelp, testCase);
        const t = ModelView.tr;
        compare(help.label, t.text("speakWhy"));

        // The same language throughout.
        ModelView.setPhoneLang("de");
        tryVerify(() => ModelView.phoneTr.lang === "de");
        help.open = true;
        let c = card(help);
        compare(findChild(c, "title").text, t.text("speakWhy"));
        compare(findChild(c, "path").text, t.text("phSettingsUI") + " \u203A Siri \u203A " + t.text("phResponsesUI"));
        compare(findChild(c, "spoken").text, t.text("phSpokenUI"));
        help.open = false;

        // The phone in another language: the next opening shows it, in the miniature only.
        ModelView.setPhoneLang("ja");
        tryVerify(() => ModelView.phoneTr.lang === "ja");
        const p = ModelView.phoneTr;
        help.open = true;
        c = card(help);
        compare(findChild(c, "title").text, t.text("speakWhy"));
        compare(findChild(c, "note").text, t.text("speakWhyNote"));
        compare(findChild(c, "path").text, p.text("phSettingsUI") + " \u203A Siri \u203A " + p.text("phResponsesUI"));
        compare(findChild(c, "automatic").text, p.text("phAutoUI"));
        compare(findChild(c, "spoken").text, p.text("phSpokenUI"));
        verify(p.text("phSpokenUI") !== t.text("phSpokenUI"));
    }

    function test_onlyTheSpokenOptionIsTickedBothKeepTheTicksRoom() {
        Harness.startModel();
        const help = createTemporaryObject(speakHelp, testCase);
        help.open = true;
        const c = card(help);
        const automatic = findChild(c, "automaticTick");
        const spoken = findChild(c, "spokenTick");
        compare(automatic.opacity, 0);
        compare(spoken.opacity, 1);
        compare(automatic.width, spoken.width);
        const a = findChild(c, "automatic");
        const s = findChild(c, "spoken");
        compare(a.width, s.width);
        compare(a.parent.parent.height, 32);
    }
}
