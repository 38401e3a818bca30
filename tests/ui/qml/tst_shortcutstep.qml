import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The Shortcut page over the real gateway host and the faked bot service: each kind of Shortcut is
// made from the page's own controls, and the model shows its build.
TestCase {
    id: testCase

    name: "ShortcutStep"
    visible: true
    when: windowShown
    width: 600
    height: 1100

    Component {
        id: page

        ShortcutStep {
            width: 560
        }
    }

    SignalSpy {
        id: built

        signalName: "built"
    }

    function cleanup() {
        Harness.reset();
        built.clear();
    }

    function test_makesEachKind_data() {
        return [{tag: "one bot", entry: false, conversation: false, mode: "single"},
                {tag: "conversation", entry: false, conversation: true, mode: "conversation"},
                {tag: "several bots", entry: true, conversation: false, mode: "entry"}];
    }

    function test_makesEachKind(data) {
        Harness.startWithBotService(["Kitchen", "Hall"]);
        compare(ModelView.bots.count, 2);
        const view = createTemporaryObject(page, testCase);
        built.target = view;
        const make = findChild(view, "make");
        tryCompare(make, "enabled", true, 10000);
        // No signing tool here: nothing to consent to, and the file is made unsigned.
        verify(!ModelView.canSign);
        compare(make.text, ModelView.tr.text("build"));
        const unsigned = findChild(view, "noSigningTool");
        verify(unsigned.visible, "the page says Shortcuts are made unsigned here");
        compare(unsigned.text, ModelView.tr.text("noSigningTool"));

        if (data.entry) {
            const kind = findChild(view, "kind");
            mouseClick(kind, kind.width - 10, kind.height / 2);
            tryVerify(() => findChild(view, "tick-hall") !== null);
            verify(findChild(view, "tick-hall").checked);
        } else if (!data.conversation) {
            const conversation = findChild(view, "conversation");
            mouseClick(conversation);
            verify(!conversation.checked);
        }
        tryCompare(make, "enabled", true, 10000);
        mouseClick(make);
        tryCompare(ModelView.build, "present", true, 10000);
        tryVerify(() => Harness.tokenMode(ModelView.build.tokenId) === data.mode);
        compare(ModelView.build.endWord !== "", data.conversation);
        verify(!ModelView.build.isSigned);
        verify(ModelView.build.steps.length > 0);
        verify(!ModelView.snapshot.appleSigning, "no consent was written");
        compare(make.text, ModelView.tr.text("built"));
        built.wait(2000);
        compare(make.text, ModelView.tr.text("build"));
    }
}
