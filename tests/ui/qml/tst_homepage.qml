import QtQuick
import QtQuick.Window
import QtTest
import Velmora
import VelmoraTest

// The home page over a real model: the status line and its start button by the gateway's state,
// where the tiles lead, the notices and their buttons, clearing after the confirmation, folding a
// long answer; with the real gateway and the faked bot service, a question asked through the
// gateway appears as a row, markup and all as typed. The live dot rests in a hidden window.
TestCase {
    id: testCase

    name: "HomePage"
    visible: true
    when: windowShown
    width: 760
    height: 900

    Component {
        id: homePage

        HomePage {
            width: 720
        }
    }

    Component {
        id: dotWindow

        Window {
            property alias dot: dot

            width: 40
            height: 40

            LiveDot {
                id: dot

                live: true
            }
        }
    }

    Component {
        id: navigateSpy

        SignalSpy {
            signalName: "navigate"
        }
    }

    function cleanup() {
        Harness.reset();
    }

    // The activity rows made, top to bottom (the list holds them in chunks).
    function shownRows(page) {
        const stack = findChild(page, "rows");
        const found = [];
        for (let i = 0; i < stack.children.length; ++i) {
            const chunk = stack.children[i];
            for (let j = 0; j < chunk.children.length; ++j)
                if (chunk.children[j].recordId !== undefined)
                    found.push(chunk.children[j]);
        }
        return found.sort((a, b) => a.mapToItem(stack, 0, 0).y - b.mapToItem(stack, 0, 0).y);
    }

    // The activity row showing `id`, or null.
    function row(page, id) {
        return shownRows(page).find(r => r.recordId === id) ?? null;
    }

    function rowCount(page) {
        return shownRows(page).length;
    }

    function statusText(page) {
        return findChild(page, "statusText").text;
    }

    function test_theStatusLineAndItsButtonFollowTheGateway_data() {
        return [
            {
                tag: "running and set up",
                state: "home-ready",
                key: "gatewayRunning",
                startAgain: false,
                live: true,
                failed: false,
                leadsTo: ""
            },
            {
                tag: "running, setup unfinished",
                state: "bots",
                key: "gatewayUnfinished",
                startAgain: false,
                live: false,
                failed: false,
                leadsTo: "shortcut"
            },
            {
                tag: "a failed start",
                state: "home-failed",
                key: "gatewayFailedShort",
                startAgain: true,
                live: false,
                failed: true,
                leadsTo: ""
            }
        ];
    }

    function test_theStatusLineAndItsButtonFollowTheGateway(data) {
        Harness.startState(data.state);
        const page = createTemporaryObject(homePage, testCase);
        const spy = createTemporaryObject(navigateSpy, testCase, {
            target: page
        });
        compare(statusText(page), ModelView.tr.text(data.key));
        compare(findChild(page, "startAgain").visible, data.startAgain);
        const dot = findChild(page, "liveDot");
        compare(dot.live, data.live);
        compare(dot.failed, data.failed);
        verify(Harness.accessibleTexts(page).indexOf(ModelView.tr.text("statusGateway") + ": " + statusText(page)) >= 0);

        mouseClick(findChild(page, "statusLine"));
        if (data.leadsTo === "") {
            compare(spy.count, 0);
        } else {
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], data.leadsTo);
        }
    }

    function test_aNewLanguageBringsANewTitle_data() {
        return [
            {
                tag: "animated",
                animated: true,
                reduce: false
            },
            {
                tag: "animated under Reduce Motion, which keeps fades",
                animated: true,
                reduce: true
            },
            {
                tag: "not animated, as the language menus switch",
                animated: false,
                reduce: false
            }
        ];
    }

    function test_aNewLanguageBringsANewTitle(data) {
        Harness.startState("home-ready");
        Motion.reduce = data.reduce;
        const page = createTemporaryObject(homePage, testCase);
        const swap = findChild(page, "heroSwap");
        const english = swap.current;
        compare(english.template, ModelView.tr.text("heroTitle"));
        const englishSlot = swap.shown;

        const change = () => Harness.setLanguage("de");
        if (data.animated)
            Motion.withAnimation(Motion.linear(1), change);
        else
            change();
        const german = swap.current;
        verify(german !== english, "a new title element");
        compare(german.template, Harness.texts("de").text("heroTitle"));
        if (data.animated) {
            verify(swap.shown.opacity < 1, "the new title fades in");
            compare(english.template, Harness.texts("en").text("heroTitle"), "the old one keeps its words");
            tryVerify(() => englishSlot !== null && englishSlot.opacity > 0 && englishSlot.opacity < 0.8, 900,
                      "the old title fades out");
            tryCompare(swap.shown, "opacity", 1);
        } else {
            compare(swap.shown.opacity, 1, "no fade");
            verify(englishSlot.leaving);
        }
        tryVerify(() => swap.children.length === 1, 2000, "the old title goes");
    }

    // Each tile's texts lie inside it, whole, and the tiles of the row share one height, in every
    // language and at a wide and a narrow width (the last answer's time wraps in most languages).
    function test_theTilesHoldTheirTextsInEveryLanguage_data() {
        return [
            {
                tag: "wide",
                width: 720
            },
            {
                tag: "narrow",
                width: 440
            }
        ];
    }

    function test_theTilesHoldTheirTextsInEveryLanguage(data) {
        Harness.startState("home");
        const page = createTemporaryObject(homePage, testCase, {
            width: data.width
        });
        const tiles = ["keyTile", "shortcutsTile", "lastTile"].map(name => findChild(page, name));
        for (const lang of Harness.languages) {
            Harness.setLanguage(lang);
            waitForRendering(page);
            for (const tile of tiles) {
                compare(tile.height, tiles[0].height, lang + ": the tiles of a row share their height");
                for (const name of ["value", "fix"]) {
                    const text = findChild(tile, name);
                    if (!text.visible)
                        continue;
                    const what = lang + " " + tile.objectName + " " + name + " \"" + text.text + "\"";
                    verify(text.height >= text.implicitHeight - 0.5, what + " is shown whole");
                    const bottom = text.mapToItem(tile, 0, text.height).y;
                    verify(bottom <= tile.height - tile.bottomPadding + 0.5, what + " ends inside its tile");
                    // A value of parts that wraps has its parts on lines of their own.
                    if (name === "value" && tile.tile.stacked !== "" && text.lineCount > 1)
                        compare(text.text, tile.tile.stacked, what + " wraps only between its parts");
                }
            }
        }
    }

    // The activity heading keeps to its row in every language, with and without records, wide and
    // narrow: the title on one line, the privacy note inside the page (never over its lock and
    // info button) and both on one baseline.
    function test_theActivityHeadingKeepsToItsRow_data() {
        const cases = [];
        for (const state of ["home", "home-empty"])
            for (const width of [720, 440])
                cases.push({
                    tag: state + " at " + width,
                    state: state,
                    width: width
                });
        return cases;
    }

    function test_theActivityHeadingKeepsToItsRow(data) {
        Harness.startState(data.state);
        const page = createTemporaryObject(homePage, testCase, {
            width: data.width
        });
        const section = findChild(page, "activity");
        const title = findChild(section, "activityTitle");
        const note = findChild(section, "privacyNote");
        const more = findChild(note, "privacyMore");
        for (const lang of Harness.languages) {
            Harness.setLanguage(lang);
            waitForRendering(page);
            compare(title.lineCount, 1, lang + ": the title on one line");
            const right = more.mapToItem(section, more.width, 0).x;
            verify(right <= section.width + 0.5, lang + ": the info button ends at " + right + " in " + section.width);
            const shown = findChild(note, "privacyShort");
            if (shown.visible)
                verify(shown.mapToItem(section, shown.width, 0).x <= more.mapToItem(section, 0, 0).x,
                       lang + ": the note's text ends before its info button");
            const titleBaseline = title.mapToItem(section, 0, title.baselineOffset).y;
            const noteBaseline = more.mapToItem(section, 0, more.baselineOffset).y;
            verify(Math.abs(titleBaseline - noteBaseline) <= 1,
                   lang + ": one baseline, " + titleBaseline + " and " + noteBaseline);
        }
    }

    function test_startAgainAfterAFailedStart() {
        Harness.startState("home-failed");
        const page = createTemporaryObject(homePage, testCase);
        compare(page.presenter.statusTooltipKey, "gatewayFailed");
        // Still failing: the line stays, and a second press is harmless.
        mouseClick(findChild(page, "startAgain"));
        mouseClick(findChild(page, "startAgain"));
        wait(100);
        compare(statusText(page), ModelView.tr.text("gatewayFailedShort"));
    }

    function test_theTilesLeadToTheirPlaces() {
        Harness.startState("home-ready");
        const page = createTemporaryObject(homePage, testCase);
        const spy = createTemporaryObject(navigateSpy, testCase, {
            target: page
        });
        const revealed = createTemporaryObject(navigateSpy, testCase, {
            target: page,
            signalName: "reveal"
        });
        mouseClick(findChild(page, "keyTile"));
        mouseClick(findChild(page, "shortcutsTile"));
        compare(spy.signalArguments.map(a => a[0]), ["account", "shortcuts"]);
        const last = findChild(page, "lastTile");
        verify(findChild(last, "chevron").visible);
        mouseClick(last);
        compare(revealed.count, 1);
        compare(revealed.signalArguments[0][0], findChild(page, "activity"));
    }

    function test_withoutActivityTheLastAnswerTileIsPlain() {
        Harness.startState("home-empty");
        const page = createTemporaryObject(homePage, testCase);
        const revealed = createTemporaryObject(navigateSpy, testCase, {
            target: page,
            signalName: "reveal"
        });
        const last = findChild(page, "lastTile");
        verify(!last.clickable);
        verify(!findChild(last, "chevron").visible);
        mouseClick(last);
        compare(revealed.count, 0);
        verify(findChild(page, "emptyActivity").visible);
        verify(!findChild(page, "clear").visible);
        verify(!findChild(page, "speakHelp").visible);
    }

    function test_theNoticesShowWhileTheirConditionsHold() {
        Harness.startState("home");
        const page = createTemporaryObject(homePage, testCase);
        verify(!findChild(page, "usageNotice").visible, "the usage question was answered");
        verify(findChild(page, "awakeNotice").visible);
        verify(!findChild(page, "turnOn").visible, "the preference is on: nothing to turn on");
        verify(findChild(page, "textsNotice").visible);
        const hints = findChild(page, "macHintsNotice");
        verify(hints.visible);
        const spy = createTemporaryObject(navigateSpy, testCase, {
            target: page
        });
        mouseClick(findChild(page, "navSettings"));
        compare(spy.signalArguments[0][0], "settings");
        verify(hints.visible, "only done puts the hints away");
        mouseClick(findChild(page, "hintsDone"));
        tryCompare(hints, "visible", false);
    }

    function test_theUsageQuestionGoesOnceAnswered() {
        Harness.startState("home-usage");
        const page = createTemporaryObject(homePage, testCase);
        const usage = findChild(page, "usageNotice");
        verify(usage.visible);
        mouseClick(findChild(page, "usageWhatsSent"));
        compare(Harness.opened, ["" + Links.privacyURL]);
        mouseClick(findChild(page, "notNow"));
        tryCompare(usage, "visible", false);
    }

    function test_clearEmptiesTheListOnlyAfterTheConfirmation() {
        Harness.startState("home");
        const page = createTemporaryObject(homePage, testCase);
        compare(rowCount(page), 4);
        const alert = findChild(page, "clearAlert");
        mouseClick(findChild(page, "clear"));
        tryCompare(alert, "opened", true);
        mouseClick(findChild(page, "cancelClear"));
        tryCompare(alert, "visible", false);
        compare(ModelView.activity.count, 4);

        mouseClick(findChild(page, "clear"));
        tryCompare(alert, "opened", true);
        mouseClick(findChild(page, "confirmClear"));
        tryCompare(alert, "visible", false);
        tryCompare(ModelView.activity, "count", 0);
        verify(findChild(page, "emptyActivity").visible);
        compare(rowCount(page), 0);
        tryVerify(() => {
            for (let i = 0; i < ModelView.toasts.count; ++i)
                if (ModelView.toasts.data(ModelView.toasts.index(i, 0), Qt.UserRole + 1) === ModelView.tr.text("cleared"))
                    return true;
            return false;
        });
    }

    function test_aLongAnswerFoldsToThreeLines() {
        Harness.startState("home-ready");
        const page = createTemporaryObject(homePage, testCase);
        const story = row(page, "00000000000000a6");
        verify(story);
        // The row into the window.
        page.y = -story.mapToItem(page, 0, 0).y + 100;
        tryVerify(() => findChild(story, "fold") !== null);
        const fold = findChild(story, "fold");
        compare(fold.title, ModelView.tr.text("showMore"));
        verify(findChild(story, "partial"));
        const folded = findChild(story, "answer").height;
        waitForRendering(page);
        mouseClick(fold);
        compare(fold.title, ModelView.tr.text("showLess"));
        tryVerify(() => findChild(story, "answer").height > folded);
        const brief = row(page, "00000000000000a4");
        compare(findChild(brief, "fold"), null, "a short answer has nothing to unfold");
        const cut = row(page, "00000000000000a7");
        verify(cut.headerSuffix.indexOf(ModelView.tr.text("tooLongMark")) > 0);
        const refused = row(page, "00000000000000a2");
        verify(findChild(refused, "badge"));
        verify(refused.headerMuted, "no question kept: the Shortcut's name, muted");
        compare(findChild(brief, "badge"), null);
    }

    // Rows lie one below the other, newest first, as the list has them (once laid out).
    function verifyStacked(page) {
        waitForRendering(page);
        const shown = shownRows(page);
        compare(shown.length, ModelView.activity.count);
        const stack = findChild(page, "rows");
        for (let i = 0; i < shown.length; ++i) {
            compare(shown[i].recordId, ModelView.activity.keyAt(i), "row " + i);
            if (i > 0)
                verify(shown[i].mapToItem(stack, 0, 0).y >= shown[i - 1].mapToItem(stack, 0, shown[i - 1].height).y,
                       "row " + i + " below the one before");
        }
    }

    function test_newRecordsComeFirstAndTheRowsBelowStayAsTheyWere() {
        Harness.startState("home-ready");
        const base = ModelView.activity.count;
        for (let n = 0; n < 30; ++n)
            Harness.addActivity("00000000000001" + (10 + n), "Question " + n, "answered");
        Harness.refresh();
        tryCompare(ModelView.activity, "count", base + 30);
        const page = createTemporaryObject(homePage, testCase);
        tryVerify(() => rowCount(page) === base + 30);
        verifyStacked(page);
        const story = row(page, "00000000000000a6");
        page.y = -story.mapToItem(page, 0, 0).y + 100;
        tryVerify(() => findChild(story, "fold") !== null);
        mouseClick(findChild(story, "fold"));
        verify(story.expanded);

        Harness.addActivity("0000000000000200", "The newest", "answered");
        Harness.refresh();
        tryVerify(() => rowCount(page) === base + 31);
        compare(shownRows(page)[0].recordId, "0000000000000200");
        compare(row(page, "00000000000000a6"), story, "the same row");
        verify(story.expanded, "still unfolded");
        verifyStacked(page);

        for (let n = 0; n < 25; ++n)
            Harness.addActivity("00000000000003" + (10 + n), "More " + n, "answered");
        Harness.refresh();
        tryVerify(() => rowCount(page) === base + 56);
        verifyStacked(page);
    }

    // Records enough for a new chunk at the top push the older rows a chunk further down; they
    // stay the rows they were, unfolded where they were.
    function test_aGrowingListKeepsItsOlderRows() {
        Harness.startState("home-ready");
        const base = ModelView.activity.count;
        const page = createTemporaryObject(homePage, testCase);
        tryVerify(() => rowCount(page) === base);
        const story = row(page, "00000000000000a6");
        tryVerify(() => findChild(story, "fold") !== null);
        mouseClick(findChild(story, "fold"));
        verify(story.expanded);

        for (let n = 0; n < 40; ++n)
            Harness.addActivity("00000000000004" + (10 + n), "Another " + n, "answered");
        Harness.refresh();
        tryVerify(() => rowCount(page) === base + 40);
        compare(row(page, "00000000000000a6"), story, "the same row");
        verify(story.expanded, "still unfolded");
        verifyStacked(page);
    }

    function test_aQuestionAskedThroughTheGatewayAppearsAsTyped() {
        Harness.startWithBotService(["Kitchen"]);
        Harness.setAnswer(["Here is <b>bold</b> and <a href=\"https://example.com\">a link</a>."]);
        const page = createTemporaryObject(homePage, testCase);
        compare(ModelView.activity.count, 0);
        const question = "Is <i>this</i> & that <b>bold</b>?";
        Harness.ask(question);
        tryCompare(ModelView.activity, "count", 1, 20000);
        tryVerify(() => rowCount(page) === 1);
        const r = shownRows(page)[0];
        const header = findChild(r, "header");
        verify(ModelView.status.textHistory, "texts are kept here");
        compare(r.header, question);
        compare(header.text, question);
        verify(r.answer.indexOf("<b>bold</b>") >= 0, r.answer);
        // What is drawn and read out holds the tags as typed.
        const read = Harness.accessibleTexts(r).join("\n");
        verify(read.indexOf(question) >= 0, read);
        verify(read.indexOf("<b>bold</b>") >= 0, read);
    }

    function test_theLiveDotRestsWhileItsWindowIsHidden() {
        Motion.reduce = false;
        const w = createTemporaryObject(dotWindow, testCase);
        w.visible = true;
        tryCompare(w.dot, "pulsing", true);
        w.visible = false;
        tryCompare(w.dot, "pulsing", false);
        compare(findChild(w.dot, "dot").opacity, 1);
        w.visible = true;
        tryCompare(w.dot, "pulsing", true);
        Motion.reduce = true;
        compare(w.dot.pulsing, false);
    }
}
