/*
 * Drives the application model through settings changes against a scripted backend and checks what
 * was sent, what reached app.json, what the model shows and which notices it raised. Most tests
 * get a model, await one action and then read script->patches, where the settings writes are
 * recorded. Preferences take another path: they change in memory at once and reach the disk later,
 * from a worker. Disk checks therefore mostly go through stored() or onDisk(), which first await
 * prefsWritten(). The last test needs no model and covers the decoding of a colour scheme value
 * from D-Bus.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "support/test_files.hpp"
#include "ui/held_workers.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using test::bot;
using test::token;
namespace fs = std::filesystem;

namespace {

struct SettingsActions : test::ModelFixture {
    fs::path appJson() const { return dir / "data" / "app.json"; }
    // app.json once the model's writes so far have reached it.
    AppPrefs stored()
    {
        // Writes are queued on a worker, so a load before they finish could give the previous file
        // or none.
        test::await(model->prefsWritten());
        return AppPrefs::load(Home(dir / "data"));
    }
    // Tests often remove app.json first, so that false here shows that the calls in between wrote
    // nothing.
    bool onDisk()
    {
        // Without this wait, false could also mean that a write was still queued.
        test::await(model->prefsWritten());
        return fs::exists(appJson());
    }
    std::vector<std::string> toastTexts() const
    {
        std::vector<std::string> out;
        for (const auto& t : model->toasts())
            out.push_back(t.text.toStdString());
        return out;
    }
};

TEST_F(SettingsActions, LanguagesWriteOnlyTheGivenSettingsAndRememberTheSiriLanguageBefore)
{
    auto& m = make();
    test::await(m.refresh());
    // In order: Siri language, phone language, interface language, signing consent, and whether
    // success is announced. A nullopt leaves its setting out of the patch, so phoneLang alone is
    // expected here.
    test::await(m.setLanguages(std::nullopt, Lang::fr, std::nullopt, std::nullopt, false));
    ASSERT_EQ(script->patches.size(), 1u);
    EXPECT_EQ(script->patches[0].phoneLang, "fr");
    EXPECT_FALSE(script->patches[0].siriLang || script->patches[0].uiLang || script->patches[0].appleSigning);
    EXPECT_TRUE(m.toasts().empty()) << "not announced";
    EXPECT_FALSE(onDisk()) << "no preference changed";

    // Another Siri language: the one before is remembered.
    test::await(m.setLanguages(std::string("fr-FR"), std::nullopt, std::nullopt, true, false));
    EXPECT_EQ(script->patches.back().siriLang, "fr-FR");
    EXPECT_EQ(script->patches.back().appleSigning, true);
    EXPECT_EQ(stored().siriLangBefore, "en-US");
    EXPECT_EQ(m.snapshot().siriLang, "fr-FR") << "refreshed after the write";
    EXPECT_EQ(m.snapshot().siriLangBefore, "en-US");

    // The same language again, and a code that is no Siri locale, leave the memory alone.
    test::await(m.setLanguages(std::string("fr-FR"), std::nullopt, std::nullopt, std::nullopt, false));
    test::await(m.setLanguages(std::string("xx-YY"), std::nullopt, std::nullopt, std::nullopt, false));
    // The newest patch carries no siriLang, so the unknown code xx-YY is not sent on.
    EXPECT_FALSE(script->patches.back().siriLang);
    EXPECT_EQ(stored().siriLangBefore, "en-US");

    // Dismissing forgets it at once; dismissing again writes nothing.
    m.dismissLanguageSuggestion();
    EXPECT_FALSE(stored().siriLangBefore);
    EXPECT_FALSE(m.snapshot().siriLangBefore);
    // With the file gone, a second dismissal that wrote the preferences would create it again.
    fs::remove(appJson());
    m.dismissLanguageSuggestion();
    EXPECT_FALSE(onDisk());
}

// Holds the settings write open to look at the middle of setLanguages: the interface language
// changes first, and the notice and the single refresh follow once the write has succeeded.
TEST_F(SettingsActions, TheInterfaceSwitchesLanguageBeforeTheWriteAndStaysWhenItFails)
{
    auto& m = make();
    script->hold.insert("putSettings");
    // The task is kept, not awaited: putSettings does not answer before release(), so awaiting it
    // here would never end.
    auto task = m.setLanguages(std::nullopt, std::nullopt, Lang::de, std::nullopt, true);
    ASSERT_TRUE(script->isWaiting("putSettings"));
    EXPECT_EQ(m.tr().lang, Lang::de) << "switched while the write waits";
    // Counted while the write is held, so the one refresh expected later must come after the
    // write.
    const auto refreshes = m.refreshes();
    script->release("putSettings");
    test::await(std::move(task));
    EXPECT_EQ(script->patches.back().uiLang, "de");
    // The interface is already German when success is announced, so the notice must come from the
    // German table. The comparison with English makes sure that the two texts differ; otherwise
    // the notice could not show which table was used.
    const std::string german = m.loadTr(Lang::de).saved();
    EXPECT_NE(german, m.loadTr(Lang::en).saved());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{german});
    EXPECT_EQ(m.refreshes(), refreshes + 1);

    // A failed write: one error notice, the new language stays, no refresh.
    script->putFails = true;
    const auto before = m.refreshes();
    test::await(m.setLanguages(std::nullopt, std::nullopt, Lang::ja, std::nullopt, true));
    EXPECT_EQ(m.tr().lang, Lang::ja);
    EXPECT_EQ(m.refreshes(), before);
    // The German success notice from the first part is still there, and the error is the second.
    ASSERT_EQ(m.toasts().size(), 2u);
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::error);
}

// The preset needs two things: languageSeen not yet set, and a setup without bots or tokens. The
// models here share one folder and one script, so patches counts the writes of them all and must
// stay at 1 after the first run.
TEST_F(SettingsActions, FirstRunLanguagesPresetAnEmptySetupOnce)
{
    auto e = env();
    auto s = setup();
    // The only preferred language is de-AT. It becomes the Siri locale de-DE and the phone
    // language de, while uiLang stays out of the patch.
    s.preferredLanguages = std::vector<std::string>{"de-AT"};
    model = std::make_unique<AppModel>(e, s);
    test::await(model->refresh());
    test::await(model->firstRunLanguages());
    ASSERT_EQ(script->patches.size(), 1u);
    EXPECT_EQ(script->patches[0].siriLang, "de-DE");
    EXPECT_EQ(script->patches[0].phoneLang, "de");
    EXPECT_FALSE(script->patches[0].uiLang);
    EXPECT_TRUE(stored().languageSeen);
    EXPECT_FALSE(stored().siriLangBefore) << "no suggestion to go back on a first run";
    EXPECT_TRUE(model->toasts().empty());

    // A second run (the preference read back) leaves the languages alone.
    model = std::make_unique<AppModel>(e, s);
    test::await(model->firstRunLanguages());
    EXPECT_EQ(script->patches.size(), 1u);

    // A fresh folder that already has bots (or tokens): seen, languages untouched.
    fs::remove(appJson());
    // A bot alone or a token alone is enough to count as an existing setup.
    for (const bool tokensOnly : {false, true}) {
        script->bots = tokensOnly ? std::vector<Bot>{} : std::vector<Bot>{bot("kitchen", "11")};
        script->tokens = tokensOnly ? std::vector<TokenInfo>{token("aaaaaaaaaaa1", "kitchen")} : std::vector<TokenInfo>{};
        // The pass before left languageSeen in the file. If it stayed, the new model would skip
        // the preset for that reason, and the bots or tokens would not be put to the test.
        fs::remove(appJson());
        model = std::make_unique<AppModel>(e, s);
        test::await(model->refresh());
        test::await(model->firstRunLanguages());
        EXPECT_EQ(script->patches.size(), 1u);
        EXPECT_TRUE(stored().languageSeen);
    }
}

TEST_F(SettingsActions, FlagsWriteTheFileOnlyWhenTheyChangeSaveKeepAwake)
{
    auto& m = make();
    m.markLanguageSeen();
    EXPECT_TRUE(stored().languageSeen);
    fs::remove(appJson());
    m.markLanguageSeen();
    // The menu bar preference starts as true, so this call changes nothing, just like the second
    // markLanguageSeen().
    m.setShowMenuBar(true);
    EXPECT_FALSE(onDisk()) << "nothing changed";

    EXPECT_EQ(m.windowNote(), m.tr().windowNote());
    // Attached after the calls that change nothing, so the count covers the real change alone.
    QSignalSpy prefs(&m, &AppModel::prefsChanged);
    m.setShowMenuBar(false);
    EXPECT_EQ(prefs.count(), 1);
    EXPECT_FALSE(stored().showMenuBar);
    EXPECT_EQ(m.windowNote(), m.tr().windowNoteHidden());

    // Keep-awake writes and refreshes even when it does not change.
    fs::remove(appJson());
    const auto refreshes = m.refreshes();
    test::await(m.setKeepAwake(true));
    EXPECT_TRUE(onDisk());
    // The value is also handed on to the backend, besides being kept as a preference.
    EXPECT_EQ(script->keepAwake, true);
    EXPECT_EQ(m.refreshes(), refreshes + 1);

    fs::remove(appJson());
    m.finishMacHints();
    // Finishing sets the flag and does not toggle it, so a second call leaves it true.
    m.finishMacHints();
    EXPECT_TRUE(stored().macHintsDone);
    m.dismissImport();
    EXPECT_TRUE(stored().importDismissed);
    // Takes back dismissImport(): the same flag returns to false, and that is written too.
    m.reviewImport();
    EXPECT_FALSE(stored().importDismissed);
}

// With every worker held, a preference change is in memory at once and reaches app.json only
// once a worker is free: nothing is written on the main thread. The writes keep their order, and
// a shutdown ends only after them.
TEST_F(SettingsActions, PreferencesAreWrittenOnAWorkerInOrderAndBeforeShutdownEnds)
{
    auto& m = make();
    test::HeldWorkers workers;
    // The menu bar flag goes to false and back to true. If the queued writes changed places, the
    // false one could land last and the file would disagree with memory.
    m.setShowMenuBar(false);
    m.setAppearance(Appearance::dark);
    m.setShowMenuBar(true);
    EXPECT_TRUE(m.prefs().showMenuBar);
    EXPECT_EQ(m.prefs().appearance, Appearance::dark);
    // Looks at the disk directly, because onDisk() awaits the queued writes and they cannot finish
    // while the workers are held.
    EXPECT_FALSE(fs::exists(appJson())) << "written on the main thread";

    auto stopping = m.shutdown();
    // Gives the shutdown time to end too early; a check made at once would prove little.
    test::spinFor(100);
    EXPECT_FALSE(stopping.done()) << "the shutdown did not wait for the preferences";
    workers.release();
    test::await(std::move(stopping));
    // Loaded without awaiting prefsWritten(): the finished shutdown alone must mean that the file
    // is complete.
    const AppPrefs written = AppPrefs::load(Home(dir / "data"));
    EXPECT_TRUE(written.showMenuBar);
    EXPECT_EQ(written.appearance, Appearance::dark);
}

// The tables are read once, on a worker, at launch: a language switch later reads nothing.
TEST_F(SettingsActions, StringTablesAreReadAtLaunchNotAtALanguageSwitch)
{
    fs::create_directories(dir / "bundle");
    // The strings are copied into the test's own folder, so that the bundle can be deleted after
    // launch without touching the shared resources.
    fs::copy(fs::path(VELMORA_TEST_RESOURCES) / "strings", dir / "bundle" / "strings", fs::copy_options::recursive);
    auto s = setup();
    s.bundle = dir / "bundle";
    model = std::make_unique<AppModel>(env(), s);
    test::await(model->launch());
    // From here a read from the bundle finds nothing, so a filled table must come from memory.
    fs::remove_all(dir / "bundle");

    test::await(model->setLanguages(std::nullopt, std::nullopt, Lang::de, std::nullopt, false));
    EXPECT_EQ(model->tr().lang, Lang::de);
    EXPECT_FALSE(model->tr().table.empty()) << "the switch read the table from the disk";
    // Japanese is not selected at any point here, so launch must keep more tables than that of the
    // language in use.
    EXPECT_FALSE(model->loadTr(Lang::ja).table.empty());
}

TEST_F(SettingsActions, AFailedPreferenceWriteKeepsTheChangeInMemory)
{
    auto& m = make();
    fs::create_directories(appJson());  // a folder where the file goes: every write fails
    m.setShowMenuBar(false);
    // Checked without awaiting the write: the change counts in memory whatever becomes of the
    // file.
    EXPECT_FALSE(m.prefs().showMenuBar);
    EXPECT_TRUE(m.toasts().empty());
}

// With no chosen style, a light mode gives the white icon and a dark one the black. The appearance
// object plays the desktop, and its changes reach the model through the event loop.
TEST_F(SettingsActions, TheIconFollowsTheDesktopsModeWhenAutomatic)
{
    auto& m = make();
    QSignalSpy icon(&m, &AppModel::appIconChanged);
    m.applyAppIcon();
    ASSERT_NE(appearance, nullptr) << "the watch is made on first use";
    EXPECT_EQ(m.appIcon(), AppIcon::white);

    appearance->set(true);
    EXPECT_EQ(m.appIcon(), AppIcon::white) << "the reaction comes later, on the main thread";
    // Spinning the event loop delivers the reaction. The 5000 is an upper limit, not a fixed wait.
    ASSERT_TRUE(test::spinUntil([&] { return m.appIcon() == AppIcon::black; }, 5000));
    EXPECT_TRUE(m.darkAppearance());
    appearance->set(false);
    ASSERT_TRUE(test::spinUntil([&] { return m.appIcon() == AppIcon::white; }, 5000));

    // A chosen appearance counts over the desktop's; a chosen style counts over both.
    m.setAppearance(Appearance::dark);
    EXPECT_TRUE(m.darkAppearance());
    // Works out the icon again, now from the chosen dark appearance while the desktop is still
    // light.
    m.applyAppIcon();
    EXPECT_EQ(m.appIcon(), AppIcon::black);
    m.setAppIcon(IconChoice::glow);
    EXPECT_EQ(stored().icon, IconChoice::glow);
    EXPECT_EQ(m.appIcon(), AppIcon::glow);
    appearance->set(true);
    // Lets the desktop's change arrive; without the spin the next check would pass before the
    // model had handled it.
    test::spinFor(20);
    EXPECT_EQ(m.appIcon(), AppIcon::glow);
    m.setAppearance(Appearance::light);
    EXPECT_FALSE(m.darkAppearance());
    EXPECT_EQ(stored().appearance, Appearance::light);

    // A change the model does not live to see reaches nothing.
    appearance->set(false);
    // The change is still on its way when the model is destroyed. The spin then gives it the
    // chance to arrive, and it must not reach the destroyed model.
    model.reset();
    test::spinFor(20);
}

TEST_F(SettingsActions, ReopenOpensAndRaisesTheWindowAndLogsWhetherItCould)
{
    auto& m = make();
    m.reopen();
    ASSERT_EQ(script->logged.size(), 1u);
    EXPECT_EQ(script->logged[0], (LogEvent{{"event", "app"}, {"action", "reopen"}, {"opener", false}}));
    EXPECT_EQ(activations, 1) << "raised even without a window to open";

    int opened = 0;
    // The callback refers to a local counter while the model belongs to the fixture and outlives
    // this body, so it must not be called after the test ends.
    m.setOpenMainWindow([&] { ++opened; });
    m.reopen();
    EXPECT_EQ(script->logged.back().at("opener"), LogField(true));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(activations, 2);
}

TEST_F(SettingsActions, TheLoginItemKeepsWhyItsLastChangeFailed)
{
    auto e = env();
    // With this placement, switching on is refused: the reason is kept and the item stays off.
    // Switching off afterwards clears the reason.
    e.placement = AppPlacement::translocated;
    auto& m = make(e);
    m.setLoginItem(true);
    EXPECT_EQ(m.loginItemError(), LoginItemError::Kind::translocated);
    EXPECT_EQ(m.loginItem(), LoginItemState::off);
    m.setLoginItem(false);
    EXPECT_FALSE(m.loginItemError());
    EXPECT_EQ(m.loginItem(), LoginItemState::off);

    // Uses the fixture's default environment, where the same call succeeds and leaves no error.
    auto& n = make();
    n.setLoginItem(true);
    EXPECT_FALSE(n.loginItemError());
    EXPECT_EQ(n.loginItem(), LoginItemState::on);
}

// The number decides after the D-Bus wrapping is taken off: 1 is dark and 2 is not. A 0, a text or
// an invalid variant gives nullopt, which callers must keep apart from false.
TEST(PortalAppearance, TheColourSchemeValue)
{
    // Adds one QDBusVariant layer, so nesting the call builds the two-layer form.
    const auto wrapped = [](QVariant v) { return QVariant::fromValue(QDBusVariant(v)); };
    EXPECT_EQ(PortalAppearance::schemeIsDark(QVariant(1u)), true);
    EXPECT_EQ(PortalAppearance::schemeIsDark(QVariant(2u)), false);
    EXPECT_EQ(PortalAppearance::schemeIsDark(QVariant(0u)), std::nullopt) << "no preference: the palette decides";
    EXPECT_EQ(PortalAppearance::schemeIsDark(wrapped(QVariant(1u))), true) << "as the signal gives it";
    EXPECT_EQ(PortalAppearance::schemeIsDark(wrapped(wrapped(QVariant(1u)))), true) << "as Read gives it";
    EXPECT_EQ(PortalAppearance::schemeIsDark(QVariant(QStringLiteral("dark"))), std::nullopt);
    EXPECT_EQ(PortalAppearance::schemeIsDark(QVariant()), std::nullopt);
}

} // namespace
