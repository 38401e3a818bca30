import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The main window's content over a real model: page changes land where the setup allows and run
// backwards only towards an earlier page; the sidebar's locked steps take no click and no hover;
// a step's late "done" moves nothing; the toolbar's build button and menus; the toasts.
TestCase {
    id: testCase

    name: "RootView"
    visible: true
    when: windowShown
    width: 1060
    height: 760

    Component {
        id: rootView

        RootView {
            width: 1060
            height: 760
        }
    }

    function cleanup() {
        Harness.reset();
    }

    function makeView(state) {
        if (state)
            Harness.startState(state);
        return createTemporaryObject(rootView, testCase);
    }

    function entry(view, page) {
        return findChild(view, "entry-" + page);
    }

    function row(view, page) {
        return findChild(entry(view, page), "row");
    }

    // The step view shown (not one on its way out).
    function currentStep(view, page) {
        const detail = findChild(view, "pages");
        let step = null;
        tryVerify(() => {
            step = findChild(detail.scroll, "step-" + page);
            return step !== null && step.status === Loader.Ready && step.enabled;
        }, 5000, "the " + page + " step shows");
        return step;
    }

    function test_aSpinnerUntilTheModelHasLaunched() {
        const view = makeView("");
        verify(findChild(view, "spinner").visible);
        verify(!findChild(view, "pages").active);
        verify(findChild(view, "sidebar").visible, "the sidebar is live before the launch");
        Harness.startState("home");
        tryCompare(findChild(view, "pages"), "active", true);
        verify(!findChild(view, "spinner").visible);
        compare(view.title, ModelView.tr.text("navHome"));
    }

    function test_go_data() {
        return [
            {
                tag: "settings to home runs backwards",
                state: "home",
                from: "settings",
                wanted: "home",
                landing: "home",
                dir: -1
            },
            {
                tag: "home to help runs forwards",
                state: "home",
                from: "home",
                wanted: "help",
                landing: "help",
                dir: 1
            },
            {
                tag: "the page already shown",
                state: "home",
                from: "shortcuts",
                wanted: "shortcuts",
                landing: "shortcuts",
                dir: 1
            },
            {
                tag: "a locked step lands on the first step not done, before settings",
                state: "key-ok",
                from: "settings",
                wanted: "install",
                landing: "bot",
                dir: -1
            },
            {
                tag: "a locked step lands on the first step not done, after the key",
                state: "key-ok",
                from: "account",
                wanted: "install",
                landing: "bot",
                dir: 1
            },
            {
                tag: "without a key every step lands on the key",
                state: "first-start",
                from: "help",
                wanted: "shortcut",
                landing: "account",
                dir: -1
            }
        ];
    }

    function test_go(data) {
        const view = makeView(data.state);
        view.go(data.from);
        compare(ModelView.page, data.from);
        const visit = ModelView.visit;
        view.go(data.wanted);
        compare(ModelView.page, data.landing);
        compare(view.dir, data.dir);
        compare(ModelView.visit, visit + 1, "every change counts a visit");
        compare(view.title, ModelView.tr.text(view.shell.titleKey));
        verify(row(view, data.landing).current);
    }

    function test_theTitleFollowsTheLanguage() {
        const view = makeView("home");
        view.go("settings");
        const english = view.title;
        Harness.setLanguage("de");
        compare(view.title, ModelView.tr.text("settingsTitle"));
        verify(view.title !== english);
        compare(findChild(view, "title").text, view.title);
        compare(row(view, "help").title, ModelView.tr.text("navHelp"));
    }

    function test_lockedStepsTakeNoClickAndNoHover() {
        const view = makeView("first-start");
        compare(ModelView.page, "account");
        compare(view.shell.locked, ["bot", "shortcut", "install"]);
        for (const page of ["bot", "shortcut", "install"]) {
            const locked = row(view, page);
            verify(!locked.enabled, page);
            compare(locked.opacity, 0.4);
            mouseClick(locked);
            compare(ModelView.page, "account", "a click on " + page + " does nothing");
        }
        const rail = findChild(view, "rail");
        mouseMove(row(view, "bot"));
        compare(rail.tracker.hovered, "", "no hover highlight on a locked step");
        mouseMove(row(view, "help"));
        compare(rail.tracker.hovered, "help");
        mouseClick(row(view, "help"));
        compare(ModelView.page, "help");
        verify(row(view, "account").enabled);
        compare(row(view, "home").opacity, 1);
    }

    function test_markers_data() {
        return [
            {
                tag: "no key: the key step shown",
                state: "first-start",
                markers: {
                    account: "currentNumber",
                    bot: "number",
                    home: "symbol",
                    shortcuts: "symbol"
                }
            },
            {
                tag: "a key: checked, the bot step shown",
                state: "key-ok",
                markers: {
                    account: "check",
                    bot: "currentNumber",
                    shortcut: "number"
                }
            },
            {
                tag: "set up",
                state: "home",
                markers: {
                    account: "check",
                    install: "check",
                    home: "symbol"
                }
            }
        ];
    }

    function test_markers(data) {
        const view = makeView(data.state);
        for (const page in data.markers)
            compare(row(view, page).marker, data.markers[page], page);
    }

    function test_theShortcutsCountHidesAtZero() {
        let view = makeView("first-start");
        verify(!findChild(row(view, "shortcuts"), "count").visible);
        view.destroy();
        Harness.reset();
        view = makeView("home");
        const count = findChild(row(view, "shortcuts"), "count");
        verify(count.visible);
        compare(count.text, String(row(view, "shortcuts").count));
        verify(row(view, "shortcuts").count >= 1);
    }

    function test_aLateDoneMovesNothing() {
        const view = makeView("key-ok");
        const detail = findChild(view, "pages");
        view.go("account");
        const first = currentStep(view, "account");
        compare(first.builtVisit, ModelView.visit);
        const firstVisit = first.builtVisit;
        const firstView = first.item;

        // Left for another page: the first view's callback moves nothing.
        view.go("settings");
        detail.advance("account", firstVisit);
        compare(ModelView.page, "settings");

        // Left and came back: the old visit count no longer advances...
        view.go("account");
        detail.advance("account", firstVisit);
        compare(ModelView.page, "account");

        // ...while the view built now does.
        const again = currentStep(view, "account");
        verify(again.item !== firstView);
        again.item.done();
        compare(ModelView.page, "bot");
    }

    function test_aLeavingStepViewsDoneMovesNothing() {
        const view = makeView("key-ok");
        view.go("account");
        const old = currentStep(view, "account").item;
        view.go("bot");
        view.go("account");
        // The first account view is still fading out; it says it is done.
        old.done();
        compare(ModelView.page, "account");
        // Shown again, the step still moves on.
        view.go("account");
        currentStep(view, "account").item.done();
        compare(ModelView.page, "bot");
    }

    function test_theInstallStepsMakeGoesToTheShortcutStep() {
        const view = makeView("bots");
        view.go("install");
        compare(ModelView.page, "install");
        currentStep(view, "install").item.make();
        compare(ModelView.page, "shortcut");
        compare(view.dir, -1);
    }

    function test_theBuildButton() {
        const view = makeView("home");
        const build = findChild(view, "build");
        const shown = {
            home: true,
            shortcuts: true,
            account: false,
            bot: false,
            shortcut: false,
            install: false,
            settings: false,
            help: false
        };
        for (const page in shown) {
            view.go(page);
            compare(build.visible, shown[page], page);
        }
        view.go("home");
        mouseClick(build);
        compare(ModelView.page, "shortcut");
    }

    function test_theBuildButtonLandsOnTheFirstStepNotDone() {
        const view = makeView("key-ok");
        view.go("home");
        mouseClick(findChild(view, "build"));
        compare(ModelView.page, "bot");
    }

    function test_theLanguageMenuSwitchesTheInterface() {
        const view = makeView("home");
        const button = findChild(view, "languageMenu");
        mouseClick(button);
        tryCompare(button.menu, "opened", true);
        compare(button.menu.count, 11);
        const german = button.menu.itemAt(3);
        compare(german.text, "Deutsch");
        verify(button.menu.itemAt(0).chosen, "English is checked");
        mouseClick(german);
        tryCompare(ModelView.tr, "lang", "de");
        compare(view.title, ModelView.tr.text("navHome"));
        verify(german.chosen);
        verify(!button.menu.itemAt(0).chosen);
    }

    function test_theAppearanceMenu() {
        const view = makeView("home");
        const button = findChild(view, "appearanceMenu");
        compare(button.symbol, "circle.lefthalf.filled");
        mouseClick(button);
        tryCompare(button.menu, "opened", true);
        compare(button.menu.count, 3);
        compare(button.menu.itemAt(2).text, ModelView.tr.text("themeDark"));
        mouseClick(button.menu.itemAt(2));
        tryCompare(ModelView.prefs, "appearance", "dark");
        compare(button.symbol, "moon");
        verify(Theme.dark);
    }

    function test_toastsNewestAtTheBottom() {
        const view = makeView("home");
        const list = findChild(view, "toastList");
        ModelView.toast("First", "success");
        ModelView.toast("Second", "error");
        tryCompare(list, "count", 2);
        tryVerify(() => list.itemAtIndex(1) !== null, 2000, "both toasts are drawn");
        const newest = list.itemAtIndex(0);
        const older = list.itemAtIndex(1);
        compare(newest.text, "Second");
        verify(newest.y > older.y, "the newest is nearest the bottom edge");
        compare(findChild(newest, "symbol").name, "exclamationmark.circle.fill");
        compare(findChild(older, "symbol").name, "checkmark.circle.fill");
    }

    function test_theAlertAboutABotThatSharesAName_data() {
        return [
            {
                tag: "removed from the app",
                button: "removeRenamed",
                bots: 0
            },
            {
                tag: "kept",
                button: "keepRenamed",
                bots: 1
            }
        ];
    }

    function test_theAlertAboutABotThatSharesAName(data) {
        Harness.startWithBotService([]);
        const view = makeView("");
        // A bot whose session has another name on the service; adding its name makes a new session.
        ModelView.addBySession(Harness.createSession("Old pantry"), "Pantry", true);
        tryCompare(ModelView.bots, "count", 1);
        ModelView.addByName("Pantry", "Pantry", true);
        tryCompare(ModelView.renamedNotice, "present", true, 5000);
        const alert = findChild(view, "renamedAlert");
        tryCompare(alert, "opened", true);
        compare(alert.title, ModelView.tr.fmt("createdSameName", {
            name: "Pantry"
        }));
        compare(alert.message, ModelView.tr.text("errors.created-new"));
        mouseClick(findChild(alert.contentItem, data.button));
        compare(ModelView.renamedNotice.present, false);
        if (data.bots > 0)
            Harness.refresh();
        tryCompare(alert, "opened", false);
        tryCompare(ModelView.bots, "count", data.bots, 5000);
    }

    function test_theStepsShareAScrollViewAndFullPagesGetTheirOwn() {
        const view = makeView("bots");
        const detail = findChild(view, "pages");
        view.go("account");
        const steps = detail.scroll;
        view.go("bot");
        verify(detail.scroll === steps, "moving between steps keeps the scroll view");
        view.go("settings");
        const settings = detail.scroll;
        verify(settings !== steps);
        compare(settings.key, "settings");
        view.go("help");
        verify(detail.scroll !== settings, "each full page opens in a scroll view of its own");
        view.go("install");
        verify(detail.scroll !== steps);
        compare(detail.scroll.key, "steps");
    }

    function test_theHomePageBringsItsActivityIntoView() {
        const view = makeView("home");
        view.go("home");
        const scroll = findChild(view, "pages").scroll;
        const tile = findChild(scroll, "lastTile");
        tryVerify(() => tile !== null && tile.enabled && scroll.contentHeight > scroll.height, 5000,
                  "the activity reaches below the window");
        compare(scroll.contentY, 0, "a full page opens at its top");
        mouseClick(tile);
        tryVerify(() => scroll.contentY > 0, 2000, "scrolled towards the activity");
        verify(scroll.contentY <= scroll.contentHeight - scroll.height + 0.5, "never past the end");
    }

    function test_aStepComesInFromItsDirection_data() {
        return [
            {
                tag: "back to the key",
                reduce: false,
                from: "bot",
                to: "account",
                startX: -24
            },
            {
                tag: "on to the bot",
                reduce: false,
                from: "account",
                to: "bot",
                startX: 24
            },
            {
                tag: "under Reduce Motion it only fades",
                reduce: true,
                from: "bot",
                to: "account",
                startX: 0
            }
        ];
    }

    function test_aStepComesInFromItsDirection(data) {
        Motion.reduce = data.reduce;
        const view = makeView("key-ok");
        view.go(data.from);
        const old = currentStep(view, data.from);
        view.go(data.to);
        const detail = findChild(view, "pages");
        const step = findChild(detail.scroll, "steps").current;
        compare(step.key, data.to);
        // The slot the new step sits in starts across and fades in.
        compare(step.parent.x, data.startX);
        compare(step.parent.opacity, 0);
        verify(!old.enabled, "the old step is on its way out");
        tryCompare(step.parent, "x", 0);
        tryCompare(step.parent, "opacity", 1);
    }

    function test_theBrandMarkFollowsTheAppearance() {
        const view = makeView("home");
        const mark = findChild(view, "brandMark");
        compare(ModelView.prefs.icon, "automatic");
        compare(mark.style, "white");
        ModelView.setAppearance("dark");
        tryCompare(mark, "style", "black");
        ModelView.setAppIcon("glow");
        tryCompare(mark, "style", "glow");
    }

    function test_thePageTable() {
        const view = makeView("home");
        compare(String(view.shell.pageUrl("account")), "qrc:/Velmora/pages/AccountStep.qml");
        compare(String(view.shell.pageUrl("install")), "qrc:/Velmora/pages/InstallStep.qml");
        compare(String(view.shell.pageUrl("elsewhere")), "");
        // A full page shows once its file is in the module.
        const home = String(view.shell.pageUrl("home"));
        verify(home === "" || home === "qrc:/Velmora/pages/HomePage.qml", home);
    }
}
