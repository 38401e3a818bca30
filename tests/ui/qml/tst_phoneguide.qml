import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The iPhone guide: its scenes' scripts as data, their first frames while playing and their last
// frames at once when not playing, the texts they show, and the guide's captions in two languages.
TestCase {
    id: testCase

    name: "PhoneGuide"
    visible: true
    when: windowShown
    width: 460
    height: 460

    Component {
        id: add

        AddScene {
            width: 146
            height: 306
            name: "Ask velmora"
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: locked

        LockedScene {
            width: 146
            height: 306
            name: "Ask velmora"
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: allow

        AllowScene {
            width: 146
            height: 306
            name: "Ask velmora"
            host: "desk.local"
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: ask

        AskScene {
            width: 146
            height: 306
            prompt: "What would you like to ask?"
            phoneTr: ModelView.phoneTr
        }
    }

    Component {
        id: guide

        PhoneGuide {
            width: 440
        }
    }

    function init() {
        Harness.startModel();
    }

    function cleanup() {
        Harness.reset();
    }

    // Made and laid out (layouts arrange their items before the next frame).
    function made(component, props) {
        const item = createTemporaryObject(component, testCase, props);
        waitForRendering(item);
        return item;
    }

    function beat(delay, curve) {
        return {delay: delay, duration: curve.duration, bezier: curve.bezier};
    }

    function test_scripts_data() {
        return [
            {tag: "add", scene: add, beats: [
                beat(1.0, Motion.spring(0.5, 0.86)), beat(1.1, Motion.easeOut(0.15)), beat(0.35, Motion.easeOut(0.25))],
             first: {sheet: false, tap: false, added: false}, last: {sheet: true, tap: true, added: true}},
            {tag: "locked", scene: locked, beats: [beat(1.0, Motion.spring(0.3, 0.75))],
             first: {on: false}, last: {on: true}},
            {tag: "allow", scene: allow, beats: [
                beat(0.6, Motion.easeOut(0.15)), beat(0.6, Motion.spring(0.35, 0.85)), beat(1.1, Motion.easeOut(0.2))],
             first: {tap: false, alert: false, allow: false}, last: {tap: true, alert: true, allow: true}},
            {tag: "ask", scene: ask, beats: [beat(0.9, Motion.easeOut(0.2)), beat(1.0, Motion.spring(0.4, 0.8))],
             first: {typed: false, answered: false}, last: {typed: true, answered: true}},
        ];
    }

    function test_scripts(data) {
        Harness.useFakeClock();
        const playing = createTemporaryObject(data.scene, testCase, {play: true});
        const script = playing.script;
        compare(script.beats.length, data.beats.length);
        for (let i = 0; i < data.beats.length; ++i) {
            const b = script.beats[i];
            compare(beat(b.delay, b.curve), data.beats[i], "beat " + (i + 1));
        }
        for (const name in data.first)
            compare(playing[name], data.first[name], name + " first");

        const still = createTemporaryObject(data.scene, testCase, {play: false});
        for (const name in data.last)
            compare(still[name], data.last[name], name + " last");

        Harness.advance(10);
        for (const name in data.last)
            compare(playing[name], data.last[name], name + " played");
    }

    // The sheet rests on the screen's bottom edge, wholly out of sight while lowered; the banner
    // stands below the island until the sheet comes up.
    function test_theAddSceneFillsTheScreen() {
        Harness.useFakeClock();
        const first = createTemporaryObject(add, testCase, {play: true});
        const lowered = findChild(first, "sheet");
        verify(lowered.y >= first.height, `sheet at ${lowered.y}`);
        compare(findChild(first, "banner").opacity, 1);
        compare(findChild(first, "banner").y, 34);
        compare(String(findChild(first, "addButton").color), String(PhoneColors.blue));
        verify(!findChild(first, "tick").visible);

        const last = createTemporaryObject(add, testCase, {play: false});
        const sheet = findChild(last, "sheet");
        compare(sheet.height, 220);
        compare(sheet.y + sheet.height, last.height);
        compare(findChild(last, "banner").opacity, 0);
        compare(String(findChild(last, "addButton").color), String(PhoneColors.green));
        verify(findChild(last, "tick").visible);
        // The ripple is placed but not drawn when nothing plays.
        compare(findChild(last, "tapRipple").opacity, 0);
    }

    function test_theAddSceneCutsALongNameInTheBannerOnly() {
        const s = made(add, {play: false, name: "Ask the kitchen assistant what we should cook for dinner tonight"});
        const banner = findChild(s, "bannerName");
        compare(banner.lineCount, 1);
        verify(banner.truncated);
        const sheet = findChild(s, "sheetName");
        compare(sheet.lineCount, 2);
    }

    // A name that looks like a placeholder is shown as it is: the alert is filled in one pass.
    function test_theAlertNamesTheShortcutAndTheHostOnce_data() {
        return [
            {tag: "plain", name: "Ask velmora", host: "desk.local"},
            {tag: "a name with the host's placeholder", name: "Ask {host}", host: "desk.local"},
            {tag: "a host with the name's placeholder", name: "Ask velmora", host: "{name}.local"},
            {tag: "no host", name: "Ask velmora", host: ""},
        ];
    }

    function test_theAlertNamesTheShortcutAndTheHostOnce(data) {
        const s = createTemporaryObject(allow, testCase, {play: false, name: data.name, host: data.host});
        const text = findChild(s, "connect").text;
        const template = ModelView.phoneTr.text("phConnect");
        const at = template.indexOf("{name}") < template.indexOf("{host}");
        const expected = at
            ? template.split("{name}").join("\u0000").split("{host}").join(data.host).split("\u0000").join(data.name)
            : template.split("{host}").join("\u0000").split("{name}").join(data.name).split("\u0000").join(data.host);
        compare(text, expected);
        verify(text.indexOf(data.name) >= 0);
        if (data.host !== "")
            compare(text.split(data.host).length - 1, 1, "the host shows once");
    }

    function test_theAllowSceneBlursThePageUnderTheAlert() {
        Harness.useFakeClock();
        const first = createTemporaryObject(allow, testCase, {play: true});
        compare(findChild(first, "page").blur, 0);
        compare(findChild(first, "alert").opacity, 0);
        compare(findChild(first, "alert").scale, 1.1);
        compare(findChild(first, "page").title, ModelView.phoneTr.text("phShortcutsUI"));

        const last = createTemporaryObject(allow, testCase, {play: false});
        const alert = findChild(last, "alert");
        compare(findChild(last, "page").blur, 1.5);
        compare(alert.opacity, 1);
        compare(alert.scale, 1);
        compare(alert.width, 124);
        compare(findChild(last, "allowMark").opacity, 1);
        compare(findChild(last, "allow").text, ModelView.phoneTr.text("phAllowUI"));
        compare(findChild(last, "deny").text, ModelView.phoneTr.text("phDenyUI"));
        compare(findChild(last, "tileRipple").opacity, 0);
        compare(findChild(last, "allowRipple").opacity, 0);
        // The alert stands in the middle of the screen.
        compare(alert.x + alert.width / 2, last.width / 2);
    }

    function test_aLongHostTakesTwoLinesAndIsCut() {
        const s = made(allow, {play: false, host: "velmora-desktop-in-the-living-room.home.arpa.example"});
        const text = findChild(s, "connect");
        compare(text.lineCount, 2);
        verify(text.truncated);
    }

    function test_theLockedSceneTurnsItsSwitchOn() {
        Harness.useFakeClock();
        const s = createTemporaryObject(locked, testCase, {play: true});
        const knob = findChild(findChild(s, "switch"), "knob");
        compare(knob.x, 0);
        Harness.advance(0.9);
        verify(!s.on);
        Harness.advance(0.2);
        verify(s.on);
        const still = createTemporaryObject(locked, testCase, {play: false});
        compare(findChild(findChild(still, "switch"), "knob").x, 10);
        compare(findChild(still, "lockText").text, ModelView.phoneTr.text("phLockUI"));
    }

    // A short name sits on one line beside the tile; a long one takes two and is cut, and the
    // information symbol keeps the trailing edge.
    function test_theLockedHeaderKeepsItsSymbolAtTheEdge_data() {
        return [
            {tag: "short", name: "Velmora", lines: 1},
            {tag: "long", name: "Ask the kitchen assistant what we should cook for dinner tonight", lines: 2},
        ];
    }

    function test_theLockedHeaderKeepsItsSymbolAtTheEdge(data) {
        const s = made(locked, {play: false, name: data.name});
        const name = findChild(s, "name");
        const info = findChild(s, "info");
        const header = findChild(s, "header");
        compare(name.lineCount, data.lines);
        compare(name.truncated, data.lines === 2);
        compare(info.x + info.width, header.width);
        verify(name.x + name.width <= info.x);
    }

    // A lock text too long for four lines first shrinks, then is cut; the switch keeps its place.
    function test_aLongLockTextShrinksBeforeItIsCut() {
        const s = made(locked, {play: false});
        const text = findChild(s, "lockText");
        const toggle = findChild(s, "switch");
        const edge = toggle.x + toggle.width;
        text.text = "Allow this Shortcut to run while the iPhone is locked, and to speak its answers aloud without unlocking the phone first, in every app";
        waitForRendering(s);
        verify(text.lineCount <= 4, `${text.lineCount} lines`);
        compare(text.fontInfo.pixelSize, 8);
        verify(text.truncated);
        compare(toggle.x + toggle.width, edge);
    }

    function test_theAskSceneTypesAndAnswers() {
        Harness.useFakeClock();
        const s = createTemporaryObject(ask, testCase, {play: true});
        const field = findChild(s, "field");
        compare(field.height, 22);
        compare(findChild(s, "question").text, " ");
        verify(!findChild(s, "bubble").visible);
        Harness.advance(0.9);
        compare(findChild(s, "question").text, ModelView.phoneTr.text("phAskSample"));
        compare(field.height, 22);
        verify(!s.answered);

        const still = createTemporaryObject(ask, testCase, {play: false});
        compare(findChild(still, "question").text, ModelView.phoneTr.text("phAskSample"));
        compare(findChild(still, "answer").text, ModelView.phoneTr.text("phAnswerSample"));
        verify(findChild(still, "bubble").visible);
        compare(findChild(still, "bubble").opacity, 1);
        compare(findChild(still, "tick").scale, 1);
    }

    function test_aLongPromptIsCutAfterThreeLines() {
        const s = made(ask, {play: false, prompt: "What would you like to ask velmora today? Say it in a few words, then wait for the answer to be spoken aloud"});
        const prompt = findChild(s, "prompt");
        compare(prompt.lineCount, 3);
        verify(prompt.truncated);
    }

    function test_theFourthCaptionFollowsTheEndWord_data() {
        return [
            {tag: "a question", fields: {name: "Ask velmora"}, last: "phAskCap"},
            {tag: "a conversation", fields: {name: "Talk to velmora", endWord: "thanks"}, last: "phEndCap"},
            {tag: "an empty end word", fields: {name: "Talk to velmora", endWord: ""}, last: "phEndCap"},
        ];
    }

    function test_theFourthCaptionFollowsTheEndWord(data) {
        const g = createTemporaryObject(guide, testCase, {build: Harness.build(data.fields)});
        compare(g.captions, ["phAddCap", "phLockCap", "phRunCap", data.last].map(k => ModelView.phoneTr.text(k)));
    }

    function test_theGuide() {
        Motion.reduce = true;
        ModelView.setPhoneLang("de");
        tryVerify(() => ModelView.phoneTr.lang === "de");
        const g = createTemporaryObject(guide, testCase, {
            build: Harness.build({name: "Ask velmora", host: "desk.local", prompt: "Your question?"})
        });
        compare(g.stageHeight, 340);
        // What the phone shows in its language, the navigation in the interface's.
        compare(g.captions[0], "Kurzbefehl hinzufügen");
        compare(findChild(g, "next").help, ModelView.tr.text("guideNext"));
        compare(findChild(g, "dot2").Accessible.name, ModelView.tr.fmt("guideStep", {n: "3", total: "4"}));
        verify(findChild(g, "screen") !== null);

        // Each step shows its scene's last frame with the build's texts.
        const checks = [
            s => s.added && s.name === "Ask velmora",
            s => s.on && s.name === "Ask velmora",
            s => s.allow && s.host === "desk.local",
            s => s.answered && s.prompt === "Your question?",
        ];
        for (let i = 0; i < 4; ++i) {
            g.player.go(i);
            verify(!g.scene.play, "step " + i);
            verify(checks[i](g.scene), "step " + i);
        }

        // A new phone language redraws the captions and the scene at the same step.
        g.player.go(2);
        const scene = g.scene;
        compare(findChild(scene, "allow").text, "Erlauben");
        ModelView.setPhoneLang("en");
        tryVerify(() => ModelView.phoneTr.lang === "en");
        compare(findChild(scene, "allow").text, ModelView.phoneTr.text("phAllowUI"));
        tryCompare(findChild(g, "caption"), "text", ModelView.phoneTr.text("phRunCap"));
        compare(g.player.index, 2);
        compare(g.scene, scene);
    }

    // Leaving a step ends its script where it stands; coming back plays it from the start.
    function test_aSceneStartsAfreshAtEachShowing() {
        Harness.useFakeClock();
        const g = createTemporaryObject(guide, testCase, {build: Harness.build({name: "Ask velmora"})});
        g.player.autoAdvance = false;
        const first = g.scene;
        verify(first.play);
        tryVerify(() => first.visible);  // the script holds until the window shows
        Harness.advance(1.5);
        verify(first.sheet);
        verify(!first.added);
        g.player.go(1);
        g.player.go(0);
        verify(g.scene !== first);
        verify(!g.scene.sheet);
    }
}
