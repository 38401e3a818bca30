/*
 * Checks the offer to make Shortcuts again after the Siri language changed: its titles, its text,
 * and what a run or a refusal does to the model. The fixture fills the script, makes the model,
 * stores the earlier language in the prefs and only then attaches the model to the shared
 * ModelView, since the presenter is built without being given a model. Held script calls let a
 * test look at a run halfway.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ui/model_fixture.hpp"
#include "ui/pages/language_suggestion_presenter.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

// Consent outranks the count: while it is still to be asked, one and three Shortcuts both give
// "signAndMake", also after a failure.
TEST(LanguageSuggestion, TitlesFollowTheConsentAndTheCount)
{
    struct Case {
        bool asksConsent;
        int count;
        std::string title;
        std::string failed;
    } cases[] = {
        {false, 1, "makeReplacement", "retry"},
        {false, 2, "makeReplacements", "retry"},
        {true, 1, "signAndMake", "signAndMake"},
        {true, 3, "signAndMake", "signAndMake"},
    };
    for (const Case& c : cases) {
        const auto t = LanguageSuggestionPresenter::titles(c.asksConsent, c.count);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.failed, c.failed);
    }
}

// Two Shortcuts made for English; the Siri language is German now.
struct Suggestion : test::ModelFixture {
    void SetUp() override
    {
        script->credential = Credential{"sk-test", CredentialSource::saved};
        script->bots = {test::bot("kitchen", "11"), test::bot("hall", "12")};
        script->artifacts = dir / "data" / "Shortcuts";
        script->settings.siriLang = "de-DE";
        script->tokens = {test::token("aaaaaaaaaaa1", "kitchen"), test::token("aaaaaaaaaaa2", "hall")};
        for (auto& t : script->tokens)
            t.siriLang = "en-US";
        make();
        auto prefs = model->prefs();
        prefs.siriLangBefore = "en-US";
        model->setPrefs(prefs);
        test::await(model->refresh());
        ModelView::instance()->attach(*model);
    }
    void TearDown() override
    {
        // The ModelView is shared by the tests, so it lets go of the model before the base fixture
        // tears down.
        ModelView::instance()->detach();
        ModelFixture::TearDown();
    }
};

TEST_F(Suggestion, NamesBothLanguagesAndHidesWhenNothingIsOffered)
{
    LanguageSuggestionPresenter offer;
    EXPECT_TRUE(offer.shown());
    EXPECT_EQ(offer.text(), "Your Shortcuts are made for English; make them again for Deutsch?");
    EXPECT_EQ(offer.titleKey(), "signAndMake");
    EXPECT_TRUE(offer.asksConsent());

    offer.notNow();
    EXPECT_FALSE(offer.shown());
    // Declining clears the stored language itself, so the offer has nothing left to compare.
    EXPECT_FALSE(model->prefs().siriLangBefore);

    // A previous language of the same language as the current one offers nothing.
    auto prefs = model->prefs();
    prefs.siriLangBefore = "de-DE";
    model->setPrefs(prefs);
    test::await(model->refresh());
    EXPECT_FALSE(offer.shown());
}

TEST_F(Suggestion, ARunMovesToTheInstallPageEvenAfterThePageWent)
{
    auto offer = std::make_unique<LanguageSuggestionPresenter>();
    script->hold.insert("makeShortcut");
    offer->make();
    EXPECT_EQ(offer->phase(), ButtonPhase::Busy);
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("makeShortcut"); }));
    EXPECT_FALSE(offer->canMake()) << "no second run beside the model's";
    offer->notNow();
    EXPECT_TRUE(model->prefs().siriLangBefore) << "not now waits for the run";
    // The presenter goes while the script still holds the run, so the move to the install page
    // cannot depend on it.
    offer.reset();
    script->release("makeShortcut");
    ASSERT_TRUE(test::spinUntil([&] { return model->batch().size() == 2; }));
    // The full batch comes first and the page moves later, so this check has to follow directly on
    // the batch.
    EXPECT_NE(model->page(), Page::install);
    ASSERT_TRUE(test::spinUntil([&] { return model->page() == Page::install; }));
    EXPECT_TRUE(model->snapshot().appleSigning) << "the run gave the consent";
    for (const auto& order : script->orders)
        EXPECT_EQ(order.profile.siriLang, "de-DE");
}

TEST_F(Suggestion, ARunThatMakesNothingFails)
{
    script->makeFails = "disk full";
    LanguageSuggestionPresenter offer;
    offer.make();
    ASSERT_TRUE(test::spinUntil([&] { return offer.phase() == ButtonPhase::Failed; }));
    EXPECT_EQ(offer.failedKey(), "retry") << "the consent was given on the way";
    // Waits past doneMs so that a delayed move to the install page, as after a successful run,
    // would have shown.
    test::spinFor(LanguageSuggestionPresenter::doneMs + 50);
    EXPECT_NE(model->page(), Page::install);
    EXPECT_TRUE(offer.canMake());
}

} // namespace
} // namespace velmora
