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

    Component {
        id: phoneLabel

        Text {
            text: ModelView.phoneTr.text("cancel")
        }
    }

    Component {
        id: botNames

        Column {
            property alias rows: repeater

            Repeater {
                id: repeater

                model: ModelView.bots

                Text {
                    required property string key
                    required property string name

                    text: name
                }
            }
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

    function test_theLanguageActionsSwitchTextsAtOnce() {
        Harness.startState("bots");
        const t = createTemporaryObject(label, testCase);
        const phone = createTemporaryObject(phoneLabel, testCase);
        ModelView.setUiLang("de");
        compare(t.text, "Speichern");
        compare(phone.text, "Cancel");
        ModelView.setPhoneLang("ja");
        tryCompare(phone, "text", "キャンセル");
        compare(t.text, "Speichern");
    }

    function test_aFilledInValueIsNeverFilledAgain() {
        Harness.startModel();
        compare(ModelView.tr.fmt("guideStep", {n: "{total}", total: "5"}), "Step {total} of 5");
        compare(ModelView.tr.text("no.such.key"), "no.such.key");
        compare(ModelView.tr.outcomeLabel("no-reply:disconnect"), ModelView.tr.text("outcomeStopped"));
    }

    function test_aNamedStateShowsItsStoresAndRowsKeepTheirDelegates() {
        Harness.startState("home");
        compare(ModelView.page, "home");
        verify(ModelView.setUp);
        verify(ModelView.progress.done("install"));
        verify(!ModelView.progress.open("settings"));
        compare(ModelView.snapshot.credential.access, "ok");
        verify(ModelView.status.running);
        compare(ModelView.status.lastOutcome, "answered");
        compare(ModelView.activity.count, 4);
        compare(ModelView.tokens.count, 2);

        const list = createTemporaryObject(botNames, testCase);
        compare(list.rows.count, 2);
        const first = list.rows.itemAt(0);
        compare(first.name, "velmora");
        Harness.addBot("attic", "Attic");
        Harness.refresh();
        compare(list.rows.count, 3);
        compare(list.rows.itemAt(2).name, "Attic");
        verify(list.rows.itemAt(0) === first, "a row that stays keeps its delegate");
    }

    function test_actionsChangeTheModel() {
        Harness.startState("home");
        ModelView.go("help");
        compare(ModelView.page, "help");
        ModelView.setDraft("kitchen", "", false, "", true);
        verify(ModelView.draft.present);
        compare(ModelView.draft.bot, "kitchen");
        ModelView.go("home");
        verify(!ModelView.draft.present, "leaving the Shortcut page drops the draft");

        ModelView.removeBot("kitchen");
        tryCompare(ModelView.bots, "count", 1);

        Links.open("https://example.org/a");
        compare(Harness.opened, ["https://example.org/a"]);

        ignoreWarning(/go: unknown value nowhere/);
        ModelView.go("nowhere");
        compare(ModelView.page, "home");
    }
}
