import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The offer to remake the Shortcuts of the previous Siri language: one press remakes them all,
// and the window moves on to the install page with the new ones.
TestCase {
    id: testCase

    name: "LanguageSuggestion"
    visible: true
    when: windowShown
    width: 600
    height: 200

    Component {
        id: suggestion

        LanguageSuggestion {
            width: 560
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_remakesAllAndMovesToTheInstallPage() {
        Harness.startState("language-changed");
        const view = createTemporaryObject(suggestion, testCase);
        tryCompare(view, "visible", true);
        const make = findChild(view, "makeReplacements");
        compare(make.text, ModelView.tr.text("signAndMake"));
        verify(ModelView.page !== "install");
        mouseClick(make);
        tryCompare(ModelView.batch, "count", 2);
        compare(make.text, ModelView.tr.text("built"));
        tryCompare(ModelView, "page", "install");
        verify(ModelView.build.present);
        compare(ModelView.build.tokenId, ModelView.batch.data(ModelView.batch.index(0, 0), 256));
        // Both now have a replacement in German: nothing is left on offer.
        tryCompare(view, "visible", false);
    }

    function test_notNowPutsTheOfferAway() {
        Harness.startState("language-changed");
        const view = createTemporaryObject(suggestion, testCase);
        tryCompare(view, "visible", true);
        mouseClick(findChild(view, "notNow"));
        compare(ModelView.snapshot.siriLangBefore, "");
        tryCompare(view, "visible", false);
    }
}
