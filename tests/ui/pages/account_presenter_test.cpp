/*
 * Checks how the account page turns the model's credential and login states into what it shows,
 * and how its key form behaves through a save. The first tests call pure functions on tables of
 * states. The others drive a real presenter over a launched model whose backend is scripted: text
 * goes in through setKey, save passes it to the model, and the answer comes back through the event
 * loop as a phase change. Because of that the tests spin until a state is reached instead of
 * checking straight after a call. A presenter is made once the model is attached to the shared
 * ModelView.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/kit_enums.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/account_presenter.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

// Each row pairs a credential and login state with the whole value to show. The optional verdict
// follows acceptance: empty for unchecked, true for ok, false for rejected.
TEST(AccountStatus, TheKeyRowFollowsSourceAcceptanceAndLogin)
{
    using S = AccountStatus::Shown;
    const char* saved = "key.fill";
    const char* login = "person.crop.circle.badge.checkmark";
    struct Case {
        CredentialSource source;
        AcceptedState access;
        LoginStatus login;
        S shown;
    };
    // Notes add up in a fixed order: a rejected saved key over a usable login gives
    // keyRejectedNote, then keyOverLogin. A login for otherBackend adds no keyOverLogin. A
    // rejected login keeps just keyDetectedNote, since the rejection note goes with a saved key.
    const std::vector<Case> cases{
        {CredentialSource::saved, AcceptedState::unchecked, LoginStatus::none, S{saved, "keySaved", {}, true, {}}},
        {CredentialSource::saved, AcceptedState::ok, LoginStatus::none, S{saved, "keySaved", true, true, {}}},
        {CredentialSource::saved, AcceptedState::rejected, LoginStatus::none,
         S{saved, "keySaved", false, true, {"keyRejectedNote"}}},
        {CredentialSource::saved, AcceptedState::ok, LoginStatus::usable,
         S{saved, "keySaved", true, true, {"keyOverLogin"}}},
        {CredentialSource::saved, AcceptedState::rejected, LoginStatus::usable,
         S{saved, "keySaved", false, true, {"keyRejectedNote", "keyOverLogin"}}},
        {CredentialSource::saved, AcceptedState::unchecked, LoginStatus::otherBackend,
         S{saved, "keySaved", {}, true, {}}},
        {CredentialSource::bdkLogin, AcceptedState::unchecked, LoginStatus::usable,
         S{login, "keyDetected", {}, false, {"keyDetectedNote"}}},
        {CredentialSource::bdkLogin, AcceptedState::ok, LoginStatus::usable,
         S{login, "keyDetected", true, false, {"keyDetectedNote"}}},
        {CredentialSource::bdkLogin, AcceptedState::rejected, LoginStatus::usable,
         S{login, "keyDetected", false, false, {"keyDetectedNote"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountStatus::of(CredentialView{c.source, c.access}, c.login), c.shown)
            << int(c.source) << int(c.access) << int(c.login);
}

TEST(AccountStatus, LoginNoteAndRemovalMessage)
{
    EXPECT_EQ(AccountStatus::loginNote(LoginStatus::usable), "");
    EXPECT_EQ(AccountStatus::loginNote(LoginStatus::otherBackend), "loginOther");
    EXPECT_EQ(AccountStatus::loginNote(LoginStatus::unreadable), "loginUnreadable");
    EXPECT_EQ(AccountStatus::loginNote(LoginStatus::none), "loginNone");
    EXPECT_EQ(AccountStatus::removalMessage(LoginStatus::usable), "removeKeyConfirmLogin");
    EXPECT_EQ(AccountStatus::removalMessage(LoginStatus::none), "removeKeyConfirmBody");
}

// Starts each test with a launched model. The attach to the shared ModelView comes before launch
// and before a test makes its presenter, which is given no model of its own.
struct AccountPage : test::ModelFixture {
    void SetUp() override
    {
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }
};

TEST_F(AccountPage, SavingNeedsMoreThanSpacesAndTabsAndPassesTheKeyAsTyped)
{
    AccountPresenter page;
    for (const char16_t* blank : {u"", u"   ", u"\t \t", u"\u3000\u00a0"}) {
        page.setKey(QString::fromUtf16(blank));
        EXPECT_FALSE(page.canSave());
        page.save();
        EXPECT_EQ(page.phase(), ButtonPhase::Idle);
    }
    // Counted after the loop, so one check covers all the blank inputs: save() must do nothing by
    // itself, even when called while canSave() is false.
    EXPECT_EQ(script->count("saveKey"), 0u);

    // Line breaks count: the model refuses such a key, and the page shows the failure.
    page.setKey(QStringLiteral("\n\n"));
    EXPECT_TRUE(page.canSave());
    page.save();
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Failed; }));
    // A failed save keeps the typed text so it can be corrected; a successful one empties the
    // field.
    EXPECT_EQ(page.key(), QStringLiteral("\n\n"));
    page.setKey(QStringLiteral("\n\na"));
    EXPECT_EQ(page.phase(), ButtonPhase::Idle) << "an edit clears the failure";
}

TEST_F(AccountPage, ASaveShowsItsPhasesOnceAndThenMovesOn)
{
    AccountPresenter page;
    QSignalSpy finished(&page, &AccountPresenter::finished);
    page.setKey(QStringLiteral("  vz-test-key-0123456789 "));
    // The hold must be set before save(). It keeps the call in flight, so Busy and the second
    // press can be checked without racing the answer.
    script->hold.insert("saveKey");
    page.save();
    EXPECT_EQ(page.phase(), ButtonPhase::Busy);
    page.save();  // Return pressed again
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("saveKey"); }));
    script->release("saveKey");
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Done; }));
    EXPECT_EQ(script->count("saveKey"), 1u);
    // The text was typed with two spaces before it and one after; what reaches the backend is
    // trimmed.
    EXPECT_EQ(script->savedKey, "vz-test-key-0123456789");
    EXPECT_EQ(page.key(), QString());
    // Done comes first and finished() follows later, so the page can show its success before it
    // moves on. The phase is Idle again by the time the signal is seen.
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(page.phase(), ButtonPhase::Idle);
}

// Destroys the presenter while its save is held. The save itself must still complete, which
// savedKey shows, and its answer must not touch the destroyed page.
TEST_F(AccountPage, APageGoneDuringASaveHearsNothing)
{
    auto page = std::make_unique<AccountPresenter>();
    page->setKey(QStringLiteral("vz-test-key-0123456789"));
    script->hold.insert("saveKey");
    page->save();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("saveKey"); }));
    page.reset();
    script->release("saveKey");
    ASSERT_TRUE(test::spinUntil([&] { return script->savedKey.has_value(); }));
    // Keeps the event loop running a little longer, so that an answer still queued for the page is
    // delivered within this test.
    test::spinFor(20);
}

TEST_F(AccountPage, ReplacingShowsTheFormUntilCancelledOrSaved)
{
    script->credential = Credential{"vz-old-key-0123456789", CredentialSource::saved};
    script->login = LoginStatus::usable;
    // The model was launched in SetUp before the script changed, so it needs a refresh to see the
    // new key and login.
    test::await(model->refresh());
    AccountPresenter page;
    EXPECT_FALSE(page.showsForm());
    EXPECT_TRUE(page.removable());
    EXPECT_EQ(page.noteKeys(), QStringList{"keyOverLogin"});
    EXPECT_EQ(page.removalMessageKey(), "removeKeyConfirmLogin");
    page.edit();
    EXPECT_TRUE(page.showsForm());
    EXPECT_TRUE(page.keyInUse());
    EXPECT_EQ(page.loginNoteKey(), QString()) << "no login note while a key is in use";
    page.setKey(QStringLiteral("typed"));
    page.cancelEdit();
    EXPECT_FALSE(page.showsForm());
    EXPECT_EQ(page.key(), QStringLiteral("typed")) << "kept for the next time the form opens";
}

} // namespace
} // namespace velmora
