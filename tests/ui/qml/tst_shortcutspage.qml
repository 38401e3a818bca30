import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The Shortcuts page over a real model: the list and its rows, revoking after the confirmation,
// the entry Shortcut's bots edited in the sheet, the empty state's way to the first open setup
// step, and the entry offer.
TestCase {
    id: testCase

    name: "ShortcutsPage"
    visible: true
    when: windowShown
    width: 760
    height: 700

    Component {
        id: page

        ShortcutsPage {
            width: 720
        }
    }

    SignalSpy {
        id: navigated

        signalName: "navigate"
    }

    function cleanup() {
        navigated.clear();
        Harness.reset();
    }

    function row(view, tokenId) {
        return findChild(view, "shortcut-" + tokenId);
    }

    function shown(view, tokenId) {
        tryVerify(() => row(view, tokenId) !== null, 3000, tokenId + " is listed");
        return row(view, tokenId);
    }

    function entry(shortcut, name) {
        const items = findChild(shortcut, "more").items;
        for (let i = 0; i < items.length; ++i) {
            if (items[i].objectName === name)
                return items[i];
        }
        return null;
    }

    // Opens the row's "more" menu and clicks one of its entries.
    function choose(shortcut, name) {
        const more = findChild(shortcut, "more");
        mouseClick(more);
        const item = entry(shortcut, name);
        tryVerify(() => item.visible && item.height > 0 && item.menu.opened);
        waitForRendering(item);
        mouseClick(item);
    }

    function lastToast() {
        const toasts = ModelView.toasts;
        return toasts.count === 0 ? "" : toasts.data(toasts.index(toasts.count - 1, 0), 257);
    }

    function test_listsWorkingShortcutsFirstNewestFirst() {
        Harness.startState("shortcuts-all");
        const view = createTemporaryObject(page, testCase);
        shown(view, "a1b2c3d4e5f6");
        const order = [];
        for (let i = 0; i < ModelView.shortcuts.count; ++i)
            order.push(ModelView.shortcuts.keyAt(i));
        compare(order, ["a1b2c3d4e5f6", "c2c2c2c2c2c2", "1a1a1a1a1a1a", "e1e1e1e1e1e1", "0f1e2d3c4b5a"]);
        verify(row(view, "0d0d0d0d0d0d") === null, "a retired Shortcut is not listed");
        verify(!findChild(view, "entryOffer").visible, "an entry Shortcut is listed already");
        verify(!findChild(view, "empty").visible);
    }

    function test_eachRowShowsItsStatusAndItsActions_data() {
        return [
            {
                tag: "working",
                id: "a1b2c3d4e5f6",
                status: "working",
                prominent: false,
                items: ["changeLanguage", "conversation", "revoke"]
            },
            {
                tag: "built for an earlier address",
                id: "c2c2c2c2c2c2",
                status: "needsUpdate",
                prominent: true,
                items: ["changeLanguage", "conversation", "revoke"]
            },
            {
                tag: "lab",
                id: "1a1a1a1a1a1a",
                status: "working",
                prominent: false,
                items: ["revoke"]
            },
            {
                tag: "entry",
                id: "e1e1e1e1e1e1",
                status: "working",
                prominent: false,
                items: ["changeLanguage", "editBots", "revoke"]
            },
            {
                tag: "not used yet",
                id: "0f1e2d3c4b5a",
                status: "notUsedYet",
                prominent: false,
                items: ["changeLanguage", "conversation", "revoke"]
            }
        ];
    }

    function test_eachRowShowsItsStatusAndItsActions(data) {
        Harness.startState("shortcuts-all");
        const view = createTemporaryObject(page, testCase);
        const shortcut = shown(view, data.id);
        compare(shortcut.presenter.status, data.status);
        compare(findChild(shortcut, "statusMark").label, shortcut.presenter.statusLabel);
        compare(findChild(shortcut, "install").prominent, data.prominent);
        compare(findChild(shortcut, "details").text, shortcut.presenter.details);
        mouseClick(findChild(shortcut, "more"));
        tryVerify(() => entry(shortcut, "revoke").menu.opened);
        const offered = ["changeLanguage", "conversation", "editBots", "revoke"].filter(name => entry(shortcut, name).visible);
        compare(offered, data.items);
        keyClick(Qt.Key_Escape);
    }

    function test_revokeAsksFirstAndTheRowGoes() {
        Harness.startState("home");
        const view = createTemporaryObject(page, testCase);
        const shortcut = shown(view, "a1b2c3d4e5f6");
        const alert = findChild(shortcut, "revokeAlert");

        choose(shortcut, "revoke");
        tryCompare(alert, "opened", true);
        compare(alert.title, ModelView.tr.fmt("confirmRevoke", {
            name: "Ask velmora"
        }));
        mouseClick(findChild(alert.contentItem, "cancelRevoke"));
        tryCompare(alert, "visible", false);
        verify(!shortcut.confirmRevoke);
        Harness.refresh();
        verify(row(view, "a1b2c3d4e5f6") !== null, "cancel leaves the Shortcut as it was");

        choose(shortcut, "revoke");
        tryCompare(alert, "opened", true);
        mouseClick(findChild(alert.contentItem, "confirmRevoke"));
        tryVerify(() => row(view, "a1b2c3d4e5f6") === null, 3000);
        compare(lastToast(), ModelView.tr.text("saved"));
        compare(ModelView.shortcuts.count, 1);
    }

    function test_theEntryShortcutsBotsAreEditedInTheSheet() {
        Harness.startState("shortcuts-all");
        const view = createTemporaryObject(page, testCase);
        const shortcut = shown(view, "e1e1e1e1e1e1");
        choose(shortcut, "editBots");
        tryVerify(() => shortcut.sheet.opened);
        const sheet = shortcut.sheet;
        const content = sheet.contentItem;
        waitForRendering(content);
        verify(findChild(content, "bot-garage") === null, "a removed bot is not offered");
        const velmora = findChild(content, "bot-velmora");
        const kitchen = findChild(content, "bot-kitchen");
        compare(findChild(kitchen, "number").opacity, 1);
        verify(findChild(kitchen, "number").visible);
        compare(sheet.presenter.chosen, ["velmora", "kitchen"]);

        mouseClick(findChild(velmora, "tick"));
        compare(sheet.presenter.chosen, ["kitchen"]);
        compare(findChild(velmora, "number").opacity, 0);
        mouseClick(findChild(kitchen, "tick"));
        verify(findChild(content, "noneChosen").visible);
        verify(!findChild(content, "save").enabled);
        keyClick(Qt.Key_Return);
        verify(sheet.opened, "Return does nothing while nothing is chosen");

        mouseClick(findChild(kitchen, "tick"));
        verify(!findChild(content, "noneChosen").visible);
        mouseClick(findChild(content, "save"));
        tryCompare(shortcut, "editing", false);
        tryCompare(shortcut.presenter, "details", "Kitchen \u00B7 English \u00B7 " + ModelView.tr.text("modeEntry"));
        compare(lastToast(), ModelView.tr.text("saved"));

        // Each opening starts again from the token's bots; Escape saves nothing.
        choose(shortcut, "editBots");
        tryVerify(() => shortcut.sheet.opened);
        compare(shortcut.sheet.presenter.chosen, ["kitchen"]);
        keyClick(Qt.Key_Escape);
        tryCompare(shortcut, "editing", false);
    }

    function test_theEmptyStateLeadsToTheFirstOpenStep_data() {
        return [
            {
                tag: "no key",
                state: "first-start",
                page: "account"
            },
            {
                tag: "a rejected key",
                state: "key-rejected",
                page: "account"
            },
            {
                tag: "no bot",
                state: "key-ok",
                page: "bot"
            },
            {
                tag: "ready to make one",
                state: "bots",
                page: "shortcut"
            }
        ];
    }

    function test_theEmptyStateLeadsToTheFirstOpenStep(data) {
        Harness.startState(data.state);
        const view = createTemporaryObject(page, testCase);
        navigated.target = view;
        verify(findChild(view, "empty").visible);
        verify(!findChild(view, "entryOffer").visible);
        mouseClick(findChild(view, "makeOne"));
        compare(navigated.count, 1);
        compare(navigated.signalArguments[0][0], data.page);
    }

    function test_theEntryOfferPrefillsTheShortcutPage() {
        Harness.startState("home");
        const view = createTemporaryObject(page, testCase);
        const offer = findChild(view, "entryOffer");
        tryCompare(offer, "visible", true);
        mouseClick(findChild(offer, "makeEntry"));
        compare(ModelView.page, "shortcut");
        verify(ModelView.draft.present);
        verify(ModelView.draft.entry);
        verify(!ModelView.draft.conversation);
        compare(ModelView.draft.bot, "");
        compare(ModelView.draft.replaces, "");
    }
}
