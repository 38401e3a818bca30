/*
 * Tests the rules and the presenter behind the settings page. The rules are plain functions
 * checked by value: the login switch, the import button, the language pickers and the site's host.
 * The presenter is checked against a launched model, where each change to the login item, the
 * release or the language must show up in what the page returns.
 */
#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "core/housekeeping/usage.hpp"
#include "ui/kit/links.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/settings_presenter.hpp"
#include "ui/pages/settings_rules.hpp"

namespace velmora {
namespace {

TEST(SettingsRules, SwitchAndImportButton)
{
    EXPECT_FALSE(SettingsRules::loginSwitchOn(LoginItemState::off));
    EXPECT_TRUE(SettingsRules::loginSwitchOn(LoginItemState::on));
    // Waiting for approval shows as on, since the switch tells what was asked for.
    EXPECT_TRUE(SettingsRules::loginSwitchOn(LoginItemState::needsApproval));

    struct Case {
        bool canImport, importing, dismissed, enabled;
    };
    // A running import always disables the button. Otherwise it is enabled once the offer is
    // dismissed or when there is nothing to import.
    const Case cases[] = {
        {true, false, false, false},  // the first-run offer still shows
        {true, false, true, true},    // put away: the button asks it back
        {true, true, true, false},    // an import runs
        {false, false, false, true},  // no offer to hold back (the row is hidden anyway)
        {false, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsRules::importEnabled(c.canImport, c.importing, c.dismissed), c.enabled)
            << c.canImport << c.importing << c.dismissed;
}

// Both lists keep the same order but not the same values: the last entry is zh-TW for Siri and
// zh-Hant for the interface. Entry 5 must carry the same label in both.
TEST(SettingsRules, LanguagePickersOfferEveryLanguageInOrder)
{
    const auto siri = SettingsRules::siriOptions();
    const auto langs = SettingsRules::languageOptions();
    ASSERT_EQ(siri.size(), 11u);
    ASSERT_EQ(langs.size(), 11u);
    EXPECT_EQ(siri.front(), (SettingsRules::Option{"en-US", "English"}));
    EXPECT_EQ(siri[3], (SettingsRules::Option{"de-DE", "Deutsch"}));
    EXPECT_EQ(siri.back().value, "zh-TW");
    EXPECT_EQ(langs[5], (SettingsRules::Option{"pt-BR", siri[5].label}));
    EXPECT_EQ(langs.back().value, "zh-Hant");
}

TEST(SettingsRules, TheReleaseHostIsThePrivacyPagesHost)
{
    EXPECT_EQ(Links::privacyURL().host().toStdString(), Usage::siteHost);
    EXPECT_EQ(QUrl(QString::fromLatin1(Usage::defaultOrigin.data())).host().toStdString(), Usage::siteHost);
}

struct SettingsModel : test::ModelFixture {
    void SetUp() override
    {
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }
};

TEST_F(SettingsModel, FollowsTheLoginItemTheReleaseAndTheLanguage)
{
    SettingsPresenter page;
    EXPECT_FALSE(page.loginOn());
    model->setLoginItem(true);
    EXPECT_TRUE(page.loginOn());

    EXPECT_FALSE(page.showsUpdate());
    script->latest = LatestRelease{"9.0.0", "http://velmora.app/v9", "00", std::nullopt};
    test::await(model->usageTick());
    // The model does hold the release here, so it is the page that hides it because of its plain
    // http link.
    ASSERT_TRUE(model->update());
    EXPECT_FALSE(page.showsUpdate()) << "plain http";
    script->latest->url = "https://velmora.app/v9";
    test::await(model->usageTick());
    EXPECT_TRUE(page.showsUpdate());
    test::await(model->setUpdateCheck(false));
    EXPECT_FALSE(page.showsUpdate()) << "checks off clear the release";

    EXPECT_EQ(page.appearanceOptions().at(1).toMap().value("label"), "Light");
    // Only the label follows the language; the value stays "light", as it names the choice itself.
    model->setTr(model->loadTr(Lang::de));
    EXPECT_EQ(page.appearanceOptions().at(1).toMap().value("value"), "light");
    EXPECT_EQ(page.appearanceOptions().at(1).toMap().value("label").toString().toStdString(),
              model->tr().themeLight());
}

} // namespace
} // namespace velmora
