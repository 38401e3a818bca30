import QtQuick
import QtTest
import Velmora

// The hero title: one line with its pictures while it fits, else one wrapping text whose
// "Vare Zid" never breaks; one heading read as the template with the two names.
TestCase {
    id: testCase

    name: "Hero"
    visible: true
    when: windowShown
    width: 600
    height: 300

    Component {
        id: hero

        Hero {
            template: "Talk to {bot} with {siri}"
            size: 22
        }
    }

    function test_oneLineWhileItFitsElseWrapped() {
        const h = createTemporaryObject(hero, testCase, {width: 560});
        verify(h.oneLine);
        verify(findChild(h, "line").visible);
        verify(!findChild(h, "wrapped").visible);
        compare(h.Accessible.name, "Talk to Vare Zid with Siri");

        h.width = 120;
        verify(!h.oneLine);
        const text = findChild(h, "wrapped");
        verify(text.visible);
        compare(text.text, "Talk to Vare\u00a0Zid with Siri");
        verify(text.lineCount > 1);
        compare(h.implicitHeight, text.implicitHeight);
    }

    function test_anEmptyTemplateShowsNothing() {
        const h = createTemporaryObject(hero, testCase, {width: 300, template: ""});
        compare(h.implicitWidth, 0);
        compare(h.Accessible.name, "");
    }
}
