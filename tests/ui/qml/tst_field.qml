import QtQuick
import QtTest
import Velmora
import VelmoraTest

// Fields as a page uses them: the value lives with the caller, who stores what `edited` hands over.
Item {
    id: root

    width: 400
    height: 200

    Component {
        id: field

        Field {
            id: f

            // Every value the caller held, in order.
            property list<string> seen: [f.text]

            width: 360
            text: ""
            maxLength: 5
            placeholder: "Name"
            onEdited: value => {
                f.text = value;
                f.seen.push(value);
            }
        }
    }

    // Where the tests copy from and paste to.
    TextInput {
        id: clip

        y: 150
        width: 200
    }

    TestCase {
        id: testCase

        name: "Field"
        when: windowShown

        function cleanup() {
            clip.text = "";
            Harness.reset();
        }

        function paste(f, text) {
            clip.text = text;
            clip.selectAll();
            clip.copy();
            const input = findChild(f, "input");
            input.forceActiveFocus();
            input.selectAll();
            input.paste();
        }

        function test_aPasteKeepsTheFirstCharacters_data() {
            const family = "\u{1F468}\u200D\u{1F469}\u200D\u{1F467}";
            const thumb = "\u{1F44D}\u{1F3FD}";
            return [
                {tag: "longer", max: 3, paste: "abcdef", kept: "abc"},
                {tag: "exactly the limit", max: 3, paste: "abc", kept: "abc"},
                {tag: "zero", max: 0, paste: "abc", kept: ""},
                {tag: "ZWJ family", max: 2, paste: family + family + family, kept: family + family},
                {tag: "skin tone", max: 1, paste: thumb + "x", kept: thumb},
                {tag: "combining accent", max: 2, paste: "e\u0301e\u0301e\u0301", kept: "e\u0301e\u0301"},
            ];
        }

        function test_aPasteKeepsTheFirstCharacters(data) {
            const f = createTemporaryObject(field, root, {maxLength: data.max});
            paste(f, data.paste);
            compare(f.text, data.kept);
            compare(findChild(f, "input").text, data.kept);
            // The caller never held the longer value, not even for a moment.
            verify(f.seen.every(v => v.length <= data.kept.length), JSON.stringify(f.seen));
        }

        function test_aValueSetPastTheLimitIsCut() {
            const f = createTemporaryObject(field, root, {text: "abcdefgh"});
            compare(f.text, "abcde");
        }

        function test_secureInputKeepsItsTextToItself_data() {
            return [{tag: "plain", secure: false}, {tag: "secure", secure: true}];
        }

        // The plain field is the control: the same steps do reach the clipboard, undo and
        // accessibility there.
        function test_secureInputKeepsItsTextToItself(data) {
            const f = createTemporaryObject(field, root, {secure: data.secure, maxLength: 40, label: "Key"});
            const input = findChild(f, "input");
            input.forceActiveFocus();
            keyClick("s");
            keyClick("k");
            keyClick("9");
            compare(f.text, "sk9");

            const spoken = Harness.accessibleTexts(f);
            verify(spoken.indexOf("Key") >= 0, JSON.stringify(spoken));
            compare(spoken.some(t => t.indexOf("sk9") >= 0), !data.secure, JSON.stringify(spoken));

            clip.text = "before";
            clip.selectAll();
            clip.copy();
            input.forceActiveFocus();
            keySequence(StandardKey.SelectAll);
            keySequence(StandardKey.Copy);
            clip.text = "";
            clip.paste();
            compare(clip.text, data.secure ? "before" : "sk9");

            input.forceActiveFocus();
            keySequence(StandardKey.SelectAll);
            keyClick("x");
            keySequence(StandardKey.Undo);
            compare(f.text, data.secure ? "x" : "sk9");
        }

        function test_theLabelOrElseThePlaceholderNamesTheInput() {
            const f = createTemporaryObject(field, root);
            const input = findChild(f, "input");
            compare(input.Accessible.name, "Name");
            f.label = "Bot name";
            compare(input.Accessible.name, "Bot name");
        }

        function test_aClickOnTheRowFocusesTheInputAndShowsTheRing() {
            const f = createTemporaryObject(field, root, {symbol: "key"});
            const ring = findChild(f, "ring");
            compare(ring.opacity, 0);
            mouseClick(f, 4, f.height / 2); // on the padding
            verify(f.focused);
            tryCompare(ring, "opacity", 0.55);
            clip.forceActiveFocus();
            tryCompare(ring, "opacity", 0);
        }

        function test_returnSubmitsOnce() {
            const f = createTemporaryObject(field, root);
            const submitted = createTemporaryObject(spy, testCase, {target: f, signalName: "submitted"});
            findChild(f, "input").forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(submitted.count, 1);
        }

        function test_theStatusSymbolKeepsItsPlace() {
            const f = createTemporaryObject(field, root);
            const input = findChild(f, "input");
            const status = findChild(f, "status");
            waitForItemPolished(f);
            const width = input.width;
            verify(status.Accessible.ignored);
            f.fieldState = FieldState.Error;
            verify(!status.Accessible.ignored);
            tryVerify(() => status.children[0].opacity === 1);
            f.fieldState = FieldState.Success;
            tryVerify(() => status.children[0].opacity === 0 && status.children[1].opacity === 1);
            f.fieldState = FieldState.Normal;
            tryVerify(() => status.children[1].opacity === 0);
            compare(input.width, width);
        }

        Component {
            id: spy

            SignalSpy {}
        }
    }
}
