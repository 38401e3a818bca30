import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The delivery blocks over a real model: the unsigned-copy offer takes one press at a time and
// follows the consent given meanwhile; delivery cards refuse clicks only when disabled; the
// first-answer panel switches with its flag and takes the Siri tip from the phone's language.
TestCase {
    id: testCase

    name: "DeliveryBlocks"
    visible: true
    when: windowShown
    width: 520
    height: 400

    Component {
        id: unsignedCopy

        UnsignedCopy {
            width: 480
            build: ModelView.build
        }
    }

    Component {
        id: card

        DeliveryCard {
            width: 160
            symbol: "folder"
            tint: Theme.primary
            title: "Send"
            note: "Note"
        }
    }

    Component {
        id: firstAnswer

        FirstAnswer {
            width: 480
            build: ModelView.build
            answered: false
        }
    }

    SignalSpy {
        id: clicks

        signalName: "clicked"
    }

    function cleanup() {
        Harness.reset();
    }

    function showBuild() {
        Harness.startState("shortcut");
        ModelView.install("a1b2c3d4e5f6");
        tryVerify(() => ModelView.build.present);
    }

    function test_anUnsignedCopyIsMadeOnceAtATime() {
        showBuild();
        const offer = createTemporaryObject(unsignedCopy, testCase);
        const button = findChild(offer, "makeCopy");
        compare(button.text, ModelView.tr.text("signAndMake"));
        verify(findChild(offer, "consent").visible, "the consent note shows without consent");
        Harness.hold("makeShortcut");
        mouseClick(button);
        verify(!button.enabled);
        mouseClick(button);
        tryVerify(() => Harness.waiting("makeShortcut"));
        Harness.release("makeShortcut");
        tryVerify(() => button.enabled);
        // The copy gave the consent: the title changes and the note goes, with no rebuild.
        tryCompare(button, "text", ModelView.tr.text("installMakeCopy"));
        verify(!findChild(offer, "consent").visible);
    }

    function test_onlyADisabledCardRefusesClicks_data() {
        return [
            {tag: "enabled", enabled: true, busy: false, clicks: 1},
            {tag: "busy", enabled: true, busy: true, clicks: 1},
            {tag: "disabled", enabled: false, busy: false, clicks: 0},
            {tag: "busy and disabled", enabled: false, busy: true, clicks: 0}
        ];
    }

    function test_onlyADisabledCardRefusesClicks(data) {
        const c = createTemporaryObject(card, testCase, {enabled: data.enabled, busy: data.busy});
        clicks.clear();
        clicks.target = c;
        mouseClick(c);
        compare(clicks.count, data.clicks);
    }

    function test_theFirstAnswerFollowsItsFlagAndThePhonesLanguage() {
        showBuild();
        const panel = createTemporaryObject(firstAnswer, testCase);
        const status = findChild(panel, "status");
        compare(status.text, ModelView.tr.text("askOnce"));
        compare(findChild(panel, "check").opacity, 0);
        panel.answered = true;
        compare(status.text, ModelView.tr.text("answered"));
        tryCompare(findChild(panel, "check"), "opacity", 1);
        verify(findChild(panel, "bonus").text.endsWith(": " + ModelView.build.say));

        ModelView.setPhoneLang("de");
        tryVerify(() => ModelView.phoneTr.lang === "de");
        const tip = findChild(panel, "tip");
        compare(tip.text, ModelView.phoneTr.text("phSiriTip"));
        verify(tip.text !== ModelView.tr.text("phSiriTip"));
        compare(tip.label, ModelView.tr.text("phBonus"));
    }
}
