import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The install page over the real model and the scripted host: the empty page's two offers, the
// target question, a download link's QR block and a copy made for a Shortcut already in use.
TestCase {
    id: testCase

    name: "InstallStep"
    visible: true
    when: windowShown
    width: 600
    height: 1000

    Component {
        id: page

        InstallStep {
            width: 560
            height: 900
        }
    }

    SignalSpy {
        id: make

        signalName: "make"
    }

    function cleanup() {
        Harness.reset();
        make.clear();
    }

    function shown(view, name) {
        const item = findChild(view, name);
        verify(item !== null, name);
        tryVerify(() => {
            for (let i = item; i; i = i.parent) {
                if (!i.visible)
                    return false;
            }
            return true;
        }, 5000, name + " shows");
        return item;
    }

    function test_withNothingMadeItOffersToMakeOne() {
        Harness.startState("bots");
        const view = createTemporaryObject(page, testCase);
        make.target = view;
        verify(!findChild(view, "installWaiting").visible);
        mouseClick(shown(view, "makeOne"));
        compare(make.count, 1);
    }

    function test_aWaitingShortcutIsOfferedByItsLabel() {
        Harness.startState("shortcut");
        const view = createTemporaryObject(page, testCase);
        const offer = shown(view, "installWaiting");
        compare(offer.text, ModelView.tr.fmt("installTitle", {name: "Ask velmora"}));
        mouseClick(offer);
        tryCompare(ModelView.build, "present", true);
        compare(ModelView.build.tokenId, "a1b2c3d4e5f6");
        verify(!offer.visible);
    }

    function test_theQuestionIsAskedOnceAndEachCardStoresItsTarget_data() {
        return [{tag: "this computer", card: "installSame", target: "mac", section: "mac"},
                {tag: "an iPhone", card: "installOther", target: "iphone", section: "phone"}];
    }

    function test_theQuestionIsAskedOnceAndEachCardStoresItsTarget(data) {
        Harness.startState("shortcut");
        ModelView.install("a1b2c3d4e5f6");
        tryCompare(ModelView.build, "present", true);
        const view = createTemporaryObject(page, testCase);
        verify(!findChild(view, "target").visible);
        mouseClick(shown(view, data.card));
        tryCompare(ModelView.prefs, "installTarget", data.target);
        shown(view, data.section);
        shown(view, "target");
        verify(!findChild(view, "installSame").visible);
    }

    function test_aLinkShowsAsAQrCodeNamedOnlyScan() {
        Harness.startState("shortcut");
        ModelView.install("a1b2c3d4e5f6");
        tryCompare(ModelView.build, "present", true);
        ModelView.setInstallTarget("iphone");
        const view = createTemporaryObject(page, testCase);
        const sending = findChild(view, "sending");
        shown(view, "phoneGuide");
        const qr = findChild(sending, "qr");
        verify(!qr.visible);
        mouseClick(shown(sending, "scan"));
        shown(sending, "qr");
        compare(qr.Accessible.name, ModelView.tr.text("scan"));
        verify(findChild(sending, "expiry").text.startsWith(ModelView.tr.fmt("expires", {time: ""})));
        // The link is a secret: a screen reader finds no address.
        // The message names no text, so that a failure prints no address either.
        for (const text of Harness.accessibleTexts(view))
            verify(text.indexOf("/dl/") < 0 && text.indexOf("http") < 0, "an accessible text names the link");
    }

    // Where nothing can sign, the page says so instead of offering a signed copy; a phone gets
    // the file through the file manager only.
    function test_withoutASigningToolItSaysTheShortcutStaysUnsigned() {
        Harness.startState("no-signer");
        verify(!ModelView.canSign);
        ModelView.install("a1b2c3d4e5f6");
        tryCompare(ModelView.build, "present", true);
        verify(!ModelView.build.isSigned);
        ModelView.setInstallTarget("iphone");
        const view = createTemporaryObject(page, testCase);
        const sending = findChild(view, "sending");
        compare(shown(sending, "unsigned").text, ModelView.tr.text("noSigningTool"));
        verify(!findChild(sending, "makeCopy").visible, "no signed copy is offered");
        verify(!findChild(sending, "consent").visible, "no consent is asked");
        verify(!findChild(sending, "scan").enabled);
        verify(findChild(sending, "airdrop").enabled);
    }

    // This system has no Shortcuts app: the checklist for this computer says so first.
    function test_thisComputerSaysItHasNoShortcutsApp() {
        Harness.startState("shortcut");
        verify(!ModelView.hasShortcutsApp);
        ModelView.install("a1b2c3d4e5f6");
        tryCompare(ModelView.build, "present", true);
        ModelView.setInstallTarget("mac");
        const view = createTemporaryObject(page, testCase);
        compare(shown(view, "noShortcutsApp").text, ModelView.tr.text("noShortcutsApp"));
        shown(view, "macSteps");
    }

    function test_aShortcutInUseSendsAFreshCopy() {
        Harness.startState("home");
        ModelView.install("a1b2c3d4e5f6");
        tryCompare(ModelView.build, "present", true);
        ModelView.setInstallTarget("iphone");
        const view = createTemporaryObject(page, testCase);
        shown(view, "answerFirst");
        const other = shown(view, "otherAccount");
        mouseClick(other);
        verify(other.checked);
        const sending = findChild(view, "sendingAnother");
        mouseClick(findChild(sending, "airdrop"));
        tryVerify(() => ModelView.build.tokenId !== "a1b2c3d4e5f6", 5000, "the copy is on show");
        verify(ModelView.tokens.indexOf("a1b2c3d4e5f6") >= 0, "the copy replaces nothing");
        // The copy has not been used: it is the one to send now.
        shown(view, "sending");
        verify(!findChild(view, "answerFirst").visible);
    }
}
