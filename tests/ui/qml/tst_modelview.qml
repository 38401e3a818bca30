import QtQuick
import QtTest
import Velmora
import VelmoraTest

TestCase {
    id: testCase

    name: "ModelView"
    when: windowShown

    Component {
        id: label

        Text {
            text: ModelView.tr.text("save")
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function test_aLanguageChangeRewritesBoundTextsInPlace() {
        Harness.startModel();
        const t = createTemporaryObject(label, testCase);
        compare(t.text, "Save");
        Harness.setLanguage("de");
        compare(t.text, "Speichern");
        compare(ModelView.tr.lang, "de");
        compare(ModelView.tr.fmt("guideStep", {n: 2, total: "5"}), "Schritt 2 von 5");
    }
}
