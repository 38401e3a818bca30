import QtQuick
import QtTest
import Velmora
import VelmoraTest

// The install guide: its texts and steps, and its scenes' scripts as data, their first frames while
// playing, their last frames at once when not playing, and where the pointer lands.
TestCase {
    id: testCase

    name: "InstallGuide"
    visible: true
    when: windowShown
    width: 480
    height: 280

    Component {
        id: install

        InstallGuide {
            width: 460
        }
    }

    Component {
        id: menuBar

        MenuBarScene {
            width: 460
            height: 250
        }
    }

    Component {
        id: zip

        ZipScene {
            width: 460
            height: 250
        }
    }

    Component {
        id: drag

        DragScene {
            width: 460
            height: 250
        }
    }

    Component {
        id: notOpened

        NotOpenedScene {
            width: 460
            height: 250
        }
    }

    Component {
        id: openAnyway

        OpenAnywayScene {
            width: 460
            height: 250
        }
    }

    function init() {
        Harness.startModel();
    }

    function cleanup() {
        Harness.reset();
    }

    function beat(delay, curve) {
        return {delay: delay, duration: curve.duration, bezier: curve.bezier};
    }

    function test_scripts_data() {
        return [
            {tag: "zip", scene: zip, beats: [
                beat(0.4, Motion.easeInOut(0.8)), beat(0.9, Motion.easeOut(0.15)), beat(0.9, Motion.spring(0.45, 0.75))],
             first: {pointer: Qt.point(150, 70), click: false, opened: false},
             last: {pointer: Qt.point(112, 64), click: true, opened: true}},
            {tag: "drag", scene: drag, beats: [
                beat(0.5, Motion.easeOut(0.25)), beat(0.25, Motion.easeInOut(1.1)), beat(1.3, Motion.easeIn(0.3))],
             first: {drag: Qt.size(0, 0), lifted: false, dropped: false},
             last: {drag: Qt.size(-158, -36), lifted: true, dropped: true}},
            {tag: "not opened", scene: notOpened, beats: [beat(0.5, Motion.easeInOut(0.8)), beat(0.9, Motion.easeOut(0.15))],
             first: {pointer: Qt.point(210, 210), click: false},
             last: {pointer: Qt.point(150, 146), click: true}},
            {tag: "open anyway", scene: openAnyway, beats: [beat(0.5, Motion.easeInOut(0.9)), beat(1.0, Motion.easeOut(0.15))],
             first: {pointer: Qt.point(300, 40), click: false},
             last: {pointer: Qt.point(368, 74), click: true}},
            {tag: "menu bar", scene: menuBar, beats: [beat(0.5, Motion.spring(0.45, 0.6)), beat(0.9, Motion.easeOut(0.25))],
             first: {arrived: false, menu: false},
             last: {arrived: true, menu: true}},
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

        // Played to its end, it stands where the still one does.
        Harness.advance(10);
        for (const name in data.last)
            compare(playing[name], data.last[name], name + " played");
    }

    function test_lastFrames_data() {
        return [{tag: "zip", scene: zip}, {tag: "not opened", scene: notOpened}, {tag: "open anyway", scene: openAnyway}];
    }

    // The click's ripple is there but invisible when not playing.
    function test_lastFrames(data) {
        const s = createTemporaryObject(data.scene, testCase, {play: false});
        const click = findChild(s, "click");
        verify(click.ripple);
        compare(click.ripple.opacity, 0);
    }

    function test_theZipSceneOpensTheAppInItsPlace() {
        const s = createTemporaryObject(zip, testCase, {play: false});
        const app = findChild(s, "app");
        compare(app.scale, 1);
        compare(app.opacity, 1);
        verify(findChild(s, "archive").selected);
        const first = createTemporaryObject(zip, testCase, {play: true});
        const hidden = findChild(first, "app");
        compare(hidden.scale, 0.5);
        compare(hidden.opacity, 0);
        compare(hidden.x, app.x);  // it holds its place from the first frame
    }

    function test_theDragSceneDimsTheAppAndMarksApplications() {
        const s = createTemporaryObject(drag, testCase, {play: false});
        compare(findChild(s, "app").opacity, 0.35);
        compare(findChild(s, "carried").opacity, 0);
        compare(String(findChild(s, "applications").color), String(Theme.primary));
        compare(String(findChild(s, "downloads").color), "#00000000");

        Harness.useFakeClock();
        const playing = createTemporaryObject(drag, testCase, {play: true});
        compare(String(findChild(playing, "downloads").color), String(Theme.active));
        Harness.advance(0.5);  // lifted: the target shows before the icon arrives
        tryVerify(() => String(findChild(playing, "applications").color) === String(Theme.primary));
    }

    // Where the pointer's tip ends, in its own item's coordinates, lies on what the scene clicks.
    function test_thePointerLandsOnItsTarget_data() {
        return [
            {tag: "zip", scene: zip, target: "archive"},
            {tag: "not opened", scene: notOpened, target: "done"},
            {tag: "open anyway", scene: openAnyway, target: "openAnyway"},
        ];
    }

    function test_thePointerLandsOnItsTarget(data) {
        const s = createTemporaryObject(data.scene, testCase, {play: false});
        const click = findChild(s, "click");
        const target = findChild(s, data.target);
        const box = target.mapToItem(click.parent, 0, 0, target.width, target.height);
        const p = s.pointer;
        verify(p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height,
               `${p} in ${box.x},${box.y} ${box.width}×${box.height}`);
        const r = Qt.point(click.x + click.width / 2, click.y + click.height / 2);
        verify(Math.abs(r.x - p.x) <= 5 && Math.abs(r.y - p.y) <= 10, `ripple at ${r}, pointer at ${p}`);
    }

    function test_theCarriedIconArrivesOnApplications() {
        const s = createTemporaryObject(drag, testCase, {play: false});
        const carried = findChild(s, "carried");
        const place = findChild(s, "applications");
        const c = carried.mapToItem(place, carried.width / 2, carried.height / 2);
        verify(c.x >= 0 && c.x <= place.width && c.y >= 0 && c.y <= place.height, `${c} in ${place.width}×${place.height}`);
    }

    function test_aLongAlertTitleTakesTwoLinesAndTheTargetsStay() {
        const s = createTemporaryObject(notOpened, testCase, {play: false});
        const title = findChild(s, "title");
        const card = findChild(s, "card");
        const oneLine = card.height;
        title.text = "A title long enough to need more than two lines in the card: it keeps going and going";
        tryCompare(title, "lineCount", 2);
        verify(title.truncated);
        verify(card.height > oneLine);
        compare(s.pointer, Qt.point(150, 146));
    }

    // The icon takes the style chosen for the app's icon; automatic follows the appearance.
    function test_theAppIconFollowsTheChoiceAndTheAppearance() {
        const s = createTemporaryObject(zip, testCase, {play: false});
        const icon = findChild(s, "app").icon[0];
        compare(icon.style, "white");
        compare(icon.size, 42);
        Harness.setDesktopDark(true);
        tryCompare(icon, "style", "black");
        ModelView.setAppIcon("glow");
        tryCompare(icon, "style", "glow");
        Harness.setDesktopDark(false);
        compare(icon.style, "glow");
        compare(findChild(s, "app").icon[0], icon);
    }

    function test_theMenuBarSceneOpensTheAppsMenu() {
        Harness.useFakeClock();
        const s = createTemporaryObject(menuBar, testCase, {play: true});
        const glyph = findChild(s, "glyph");
        const menu = findChild(s, "menu");
        compare(glyph.opacity, 0);
        compare(glyph.scale, 0.2);
        compare(String(glyph.color), "#00000000");
        compare(menu.opacity, 0);
        const open = createTemporaryObject(menuBar, testCase, {play: false});
        const openMenu = findChild(open, "menu");
        compare(findChild(open, "glyph").scale, 1);
        compare(String(findChild(open, "glyph").color), String(Theme.active));
        compare(openMenu.opacity, 1);
        compare(openMenu.y, menu.y + 6);
        // It hangs below the bar, 96 in from the stage's right edge.
        compare(openMenu.x + openMenu.width, open.width - 96);
        compare(openMenu.width, 190);
    }

    function test_theGuideStepsThroughTheFiveScenes() {
        Motion.reduce = true;
        const g = createTemporaryObject(install, testCase);
        const kinds = ["zip", "drag", "notOpened", "openAnyway", "menuBar"];
        const checks = [s => s.opened && s.click, s => s.dropped, s => s.click, s => s.click, s => s.menu];
        for (let i = 0; i < 5; ++i) {
            g.player.go(i);
            verify(!g.scene.play, kinds[i]);
            verify(checks[i](g.scene), kinds[i] + " shows its last frame");
        }
        g.player.go(5);  // wraps to the first
        verify(g.scene.opened);
    }

    function test_theGuide() {
        Motion.reduce = true;
        const g = createTemporaryObject(install, testCase);
        compare(g.captions.length, 5);
        compare(g.captions[0], ModelView.tr.text("guideZip"));
        compare(g.captions[4], ModelView.tr.text("guideRuns"));
        compare(g.stageHeight, 250);
        compare(findChild(g, "next").help, ModelView.tr.text("guideNext"));
        compare(findChild(g, "dot0").Accessible.name, ModelView.tr.fmt("guideStep", {n: "1", total: "5"}));
        compare(findChild(g, "dot4").Accessible.name, ModelView.tr.fmt("guideStep", {n: "5", total: "5"}));
        verify(!g.player.autoAdvance);
        verify(!g.scene.play);

        // A new language redraws the texts where they are, at the same step and scene.
        g.player.go(2);
        const scene = g.scene;
        const done = findChild(scene, "done");
        compare(done.text, ModelView.tr.text("done"));
        Harness.setLanguage("de");
        tryCompare(ModelView.tr, "lang", "de");
        compare(done.text, "Fertig");
        tryCompare(findChild(g, "caption"), "text", ModelView.tr.text("guideDone"));
        compare(g.player.index, 2);
        compare(g.scene, scene);
    }
}
