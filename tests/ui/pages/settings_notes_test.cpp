/*
 * Covers two parts of the settings page: the notes under the login item and the row that resets
 * the app. The pure note rules are tested as static functions, the rest through presenters that
 * follow the model attached to the shared ModelView. Scripted calls can be held and released, so
 * the tests can look at the state while a reset or an import is still running.
 */
#include <algorithm>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/dev_seed.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/login_item_notes_presenter.hpp"
#include "ui/pages/model_view.hpp"
#include "ui/pages/reset_presenter.hpp"

namespace velmora {
namespace {

// The two notes are independent: the error alone picks the first and the state alone the second,
// so a translocated app that also needs approval shows both.
TEST(LoginItemNotes, ErrorNoteFirstThenTheApprovalNote)
{
    using Kind = LoginItemError::Kind;
    struct Case {
        std::optional<Kind> error;
        LoginItemState state;
        const char* errorKey;
        bool approval;
    };
    const Case cases[] = {
        {std::nullopt, LoginItemState::off, "", false},
        {std::nullopt, LoginItemState::on, "", false},
        {std::nullopt, LoginItemState::needsApproval, "", true},
        {Kind::translocated, LoginItemState::off, "loginTranslocated", false},
        {Kind::failed, LoginItemState::on, "loginFailed", false},
        {Kind::translocated, LoginItemState::needsApproval, "loginTranslocated", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoginItemNotesPresenter::errorKey(c.error), c.errorKey) << int(c.state);
        EXPECT_EQ(LoginItemNotesPresenter::asksApproval(c.state), c.approval) << int(c.state);
    }
}

// The model has to be attached to ModelView before a test creates its presenter, which is given no
// model of its own.
struct SettingsNotesModel : test::ModelFixture {
    void SetUp() override
    {
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }

    // Looks for an exact log event; the key field is "kept" or "removed", depending on the box in
    // the confirmation.
    bool logsReset(const char* key) const
    {
        return std::find(script->logged.begin(), script->logged.end(),
                         LogEvent{{"event", "setup"}, {"action", "reset"}, {"key", key}})
               != script->logged.end();
    }
};

TEST_F(SettingsNotesModel, LoginNotesFollowTheModel)
{
    LoginItemNotesPresenter notes;
    EXPECT_EQ(notes.errorKey(), "");
    EXPECT_FALSE(notes.asksApproval());

    QSignalSpy changed(&notes, &LoginItemNotesPresenter::changed);
    model->setLoginItemError(LoginItemError::Kind::failed);
    EXPECT_EQ(notes.errorKey(), "loginFailed");
    model->setLoginItem(LoginItemState::needsApproval);
    EXPECT_TRUE(notes.asksApproval());
    // One signal for each of the two model changes so far, the error and then the approval state.
    EXPECT_EQ(changed.size(), 2);
    // A change that works clears the failure's note.
    model->setLoginItem(false);
    EXPECT_EQ(notes.errorKey(), "");
    EXPECT_FALSE(notes.asksApproval());
}

TEST_F(SettingsNotesModel, ResetOnlyFromTheConfirmationWithTheBoxAsTicked)
{
    ResetPresenter row;
    EXPECT_TRUE(row.canReset());
    row.reset();  // no confirmation showing
    row.confirm();
    EXPECT_TRUE(row.confirming());
    row.setRemoveKey(true);
    row.cancel();
    EXPECT_FALSE(row.confirming());
    // Gives a reset started by mistake time to reach the script; without the wait the zero count
    // would prove little.
    test::spinFor(20);
    EXPECT_EQ(script->count("reset"), 0u);

    // The box starts clear at every showing, whatever it was at the last one.
    row.confirm();
    EXPECT_FALSE(row.removeKey());
    // Holding the call keeps the reset in flight, so the checks before the release see the row
    // while it is busy.
    script->hold.insert("reset");
    row.reset();
    EXPECT_FALSE(row.confirming()) << "closed before the reset runs";
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("reset"); }));
    EXPECT_FALSE(row.canReset());
    row.confirm();
    EXPECT_FALSE(row.confirming()) << "no confirmation while a reset runs";
    script->release("reset");
    ASSERT_TRUE(test::spinUntil([&] { return row.canReset(); }));
    EXPECT_TRUE(logsReset("kept"));

    row.confirm();
    row.setRemoveKey(true);
    row.reset();
    ASSERT_TRUE(test::spinUntil([&] { return logsReset("removed"); }));
    // Only the two confirmed resets count; the call without a confirmation and the cancelled one
    // add nothing.
    EXPECT_EQ(script->count("reset"), 2u);
}

TEST_F(SettingsNotesModel, NoResetWhileAnImportRuns)
{
    ResetPresenter row;
    QSignalSpy can(&row, &ResetPresenter::canResetChanged);
    DevSeed::writeLegacyFolder(dir / "user");
    test::await(model->lookForLegacy());
    script->hold.insert("importLegacy");
    auto import = model->importLegacy();
    ASSERT_TRUE(model->importing());
    EXPECT_FALSE(row.canReset());
    script->release("importLegacy");
    test::await(std::move(import));
    EXPECT_TRUE(row.canReset());
    // Two changes: off when the import starts and on again when it ends.
    EXPECT_EQ(can.size(), 2);
}

TEST(ResetRow, WithoutAModelNothingCanBeReset)
{
    ResetPresenter row;
    EXPECT_FALSE(row.canReset());
    row.confirm();
    EXPECT_FALSE(row.confirming());
}

} // namespace
} // namespace velmora
