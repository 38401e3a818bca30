import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The settings page over a real model: the interface language relabelling the pages at once, the
// Siri and phone languages stored with a notice, the login item's autostart entry, the closing
// note following the tray switch, the update row shown only for an https link on the maker's site,
// and the import row's button.
TestCase {
    id: testCase

    name: "SettingsPage"
    visible: true
    when: windowShown
    width: 760
    height: 1400

    Component {
        id: settingsPage

        SettingsPage {
            width: 720
        }
    }

    Component {
        id: shortcutsPage

        ShortcutsPage {
            width: 720
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function lastToast() {
        const toasts = ModelView.toasts;
        return toasts.count === 0 ? "" : toasts.data(toasts.index(toasts.count - 1, 0), 257);
    }

    // Every text of the page, as assistive technology reads it, holds those of `keys` in `texts`.
    function showsAll(page, texts, keys) {
        const shown = Harness.accessibleTexts(page);
        return keys.every(key => shown.indexOf(texts.text(key)) >= 0);
    }

    function flip(row) {
        const toggle = findChild(row, "switch");
        mouseClick(toggle);
        return toggle;
    }

    function test_theInterfaceLanguageRelabelsEveryPageAtOnce() {
        Harness.startState("home");
        const page = createTemporaryObject(settingsPage, testCase);
        const list = createTemporaryObject(shortcutsPage, testCase, {
            y: 1000
        });
        tryVerify(() => findChild(list, "shortcut-a1b2c3d4e5f6") !== null);
        const install = findChild(findChild(list, "shortcut-a1b2c3d4e5f6"), "install");
        const german = Harness.texts("de");
        const headings = ["sectionLanguages", "sectionMac", "theme", "sectionAbout"];
        verify(showsAll(page, ModelView.tr, headings));
        verify(!showsAll(page, german, headings));
        const toasts = ModelView.toasts.count;

        findChild(page, "pageLanguage").picked("de");
        compare(ModelView.tr.lang, "de", "the interface switches before the write");
        verify(showsAll(page, german, headings));
        compare(findChild(page, "pageLanguage").value, "de");
        compare(install.text, german.text("install"));
        compare(findChild(page, "windowNote").text, german.text("windowNote"));
        Harness.refresh();
        compare(ModelView.toasts.count, toasts, "no notice for the interface language");
    }

    function test_siriAndPhoneLanguagesAreStoredWithANotice_data() {
        return [
            {
                tag: "Siri",
                row: "siriLang",
                value: "fr-FR",
                shown: () => ModelView.snapshot.siriLang
            },
            {
                tag: "phone",
                row: "phoneLang",
                value: "ja",
                shown: () => ModelView.snapshot.phoneLang
            }
        ];
    }

    function test_siriAndPhoneLanguagesAreStoredWithANotice(data) {
        Harness.startState("home");
        const page = createTemporaryObject(settingsPage, testCase);
        const row = findChild(page, data.row);
        verify(row.value !== data.value);
        row.picked(data.value);
        tryVerify(() => data.shown() === data.value);
        compare(row.value, data.value);
        compare(lastToast(), ModelView.tr.text("saved"));
        compare(ModelView.tr.lang, "en");
    }

    function test_startAtLoginWritesTheAutostartEntry() {
        Harness.startWithAutostart("home");
        const page = createTemporaryObject(settingsPage, testCase);
        const row = findChild(page, "startAtLogin");
        verify(!Harness.autostartExists());
        const toggle = flip(row);
        tryVerify(() => Harness.autostartExists());
        compare(ModelView.loginItem, "on");
        verify(toggle.checked);
        flip(row);
        tryVerify(() => !Harness.autostartExists());
        verify(!toggle.checked);
    }

    function test_aLoginItemAwaitingApprovalShowsTheSwitchOn() {
        Harness.startState("home");
        const page = createTemporaryObject(settingsPage, testCase);
        const toggle = findChild(findChild(page, "startAtLogin"), "switch");
        verify(!toggle.checked);
        Harness.putLoginItem("needsApproval", "");
        tryCompare(toggle, "checked", true);
    }

    function test_hidingTheTrayIconChangesTheClosingNote() {
        Harness.startState("home");
        const page = createTemporaryObject(settingsPage, testCase);
        const note = findChild(page, "windowNote");
        compare(note.text, ModelView.tr.text("windowNote"));
        flip(findChild(page, "showMenuBar"));
        tryCompare(note, "text", ModelView.tr.text("windowNoteHidden"));
        verify(!ModelView.prefs.showMenuBar);
    }

    function test_theUpdateRowShowsOnlyForHttpsOnTheMakersSite_data() {
        return [
            {
                tag: "plain http",
                url: "http://velmora.app/download",
                shown: false
            },
            {
                tag: "a subdomain",
                url: "https://downloads.velmora.app/download",
                shown: false
            },
            {
                tag: "another host",
                url: "https://velmora.example/download",
                shown: false
            },
            {
                tag: "not an address",
                url: "https://velmora.app:port/download",
                shown: false
            },
            {
                tag: "https on the maker's site",
                url: "https://velmora.app/download",
                shown: true
            }
        ];
    }

    function test_theUpdateRowShowsOnlyForHttpsOnTheMakersSite(data) {
        Harness.startState("home");
        const page = createTemporaryObject(settingsPage, testCase);
        const row = findChild(page, "updateRow");
        verify(!row.visible);
        Harness.offerRelease("9.1.0", data.url);
        verify(ModelView.update.present);
        compare(row.visible, data.shown);
        if (!data.shown)
            return;
        compare(findChild(row, "updateText").text, ModelView.tr.fmt("updateAvailable", {
            version: "9.1.0"
        }));
        mouseClick(findChild(row, "updateDownload"));
        compare(Harness.opened, [data.url]);

        // Release checks off: the model drops the release and the row goes.
        flip(findChild(page, "updateCheck"));
        tryCompare(row, "visible", false);
    }

    function test_theImportRowAsksTheOfferBackOnceItWasPutAway() {
        Harness.startState("legacy");
        const page = createTemporaryObject(settingsPage, testCase);
        const group = findChild(page, "importGroup");
        const button = findChild(page, "importButton");
        verify(group.visible);
        verify(!button.enabled, "the first-run offer still shows");
        ModelView.dismissImport();
        tryCompare(button, "enabled", true);
        mouseClick(button);
        tryCompare(button, "enabled", false);
        verify(ModelView.offersImport);
    }

    function test_noImportRowOnceSomethingIsSetUp() {
        Harness.startState("home");
        const page = createTemporaryObject(settingsPage, testCase);
        verify(!findChild(page, "importGroup").visible);
    }
}
