/*
 * Checks the rules and the behaviour of the forms that add, create, rename and remove bots. Table
 * tests cover the static checks that enable the buttons. The page tests run a presenter over a
 * launched model with a scripted backend: a press starts a call, the phase goes to Busy, and the
 * answer arrives through the event loop as Done or Failed. The script's hold, isWaiting and
 * release stop a call midway, so that states lasting a moment can be checked. A change made
 * directly in the script reaches the model through refresh().
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/kit_enums.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/bot_presenter.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

// A blank text on either side gives neither a mismatch nor a match, so no error shows before the
// second field is filled. In these rows canAdd agrees with matched.
TEST(BotForm, TheNameTypedTwiceMustAgreeTrimmedOfSpacesAndTabsOnly)
{
    struct Case {
        const char16_t* name;
        const char16_t* again;
        bool mismatch;
        bool matched;
        bool canAdd;
    };
    // The ideographic space U+3000 is trimmed like a plain one, so the fifth row matches. A line
    // break is kept: it makes "Kitchen\n" differ from "Kitchen", and "\n" alone counts as a name.
    // Inner spaces and letter case count too, and a half-typed "Kitche" is already a mismatch.
    const std::vector<Case> cases{
        {u"", u"", false, false, false},
        {u"Kitchen", u"", false, false, false},
        {u"Kitchen", u"Kitchen", false, true, true},
        {u"Kitchen", u"kitchen", true, false, false},
        {u" Kitchen\t", u"\u3000Kitchen ", false, true, true},
        {u"Kitchen", u"Kitchen\n", true, false, false},
        {u"Kitchen\n", u"Kitchen\n", false, true, true},
        {u"\n", u"\n", false, true, true},
        {u"   ", u"   ", false, false, false},
        {u"", u" ", false, false, false},
        {u"Kit chen", u"Kit  chen", true, false, false},
        {u"Kitchen", u"Kitche", true, false, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString again = QString::fromUtf16(c.again);
        const auto what = (name + QStringLiteral("|") + again).toStdString();
        EXPECT_EQ(BotPresenter::mismatch(name, again), c.mismatch) << what;
        EXPECT_EQ(BotPresenter::matched(name, again), c.matched) << what;
        EXPECT_EQ(BotPresenter::canAdd(name, again), c.canAdd) << what;
    }
}

TEST(BotForm, ASessionIdOfNumericCharactersOfAnyScriptAndANameMayBeAdded)
{
    struct Case {
        const char16_t* sessionId;
        const char16_t* name;
        bool canAdd;
    };
    // The id is taken untrimmed, so a space at either end or a minus sign disables the button. The
    // test is for numeric characters rather than the digits 0 to 9, which is why U+00BD, one half,
    // passes. The name follows the same blank rule as above: a line break is enough.
    const std::vector<Case> cases{
        {u"12345", u"Kitchen", true},
        {u"\u0661\u0662\u0663", u"Kitchen", true},  // Arabic-Indic digits: the model refuses them
        {u"\u00bd", u"Kitchen", true},
        {u"12345", u"  \t", false},
        {u"12345", u"\n", true},
        {u"", u"Kitchen", false},
        {u" 12345", u"Kitchen", false},
        {u"12345 ", u"Kitchen", false},
        {u"-1", u"Kitchen", false},
        {u"12a", u"Kitchen", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BotPresenter::canAddSession(QString::fromUtf16(c.sessionId), QString::fromUtf16(c.name)), c.canAdd)
            << QString::fromUtf16(c.sessionId).toStdString();
}

// Puts a saved key into the script before launch, so the model starts with a credential when the
// tests add or change bots.
struct BotPage : test::ModelFixture {
    void SetUp() override
    {
        script->credential = Credential{"vz-test-key-0123456789", CredentialSource::saved};
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
    }
};

TEST_F(BotPage, AnAddClearsTheFormAndShowsSavedForAWhile)
{
    BotPresenter page;
    page.setAddOpen(true);
    page.setName(QStringLiteral(" Kitchen"));
    page.setAgain(QStringLiteral("Kitchen\t"));
    // Turning strict off takes two steps: flipStrict asks, and the value changes with
    // confirmStrictOff. Turning it off here also lets the end of the test see the form's reset.
    page.flipStrict(QStringLiteral("strict"), false);
    EXPECT_TRUE(page.strict()) << "off only once confirmed";
    page.confirmStrictOff();
    EXPECT_FALSE(page.strict());
    script->hold.insert("addBot");
    page.addByName();
    EXPECT_EQ(page.phase(), ButtonPhase::Busy);
    // A second press during Busy is dropped; the count of one addBot call below proves it.
    page.addByName();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("addBot"); }));
    script->release("addBot");
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Done; }));
    ASSERT_EQ(script->bots.size(), 1u);
    EXPECT_EQ(script->bots[0].name, "Kitchen");
    EXPECT_FALSE(script->bots[0].strictEcho);
    EXPECT_EQ(script->count("addBot"), 1u);
    // Success resets the whole form: both texts are emptied, strict is on again for the next bot,
    // and the add section closes.
    EXPECT_EQ(page.name(), QString());
    EXPECT_EQ(page.again(), QString());
    EXPECT_TRUE(page.strict());
    EXPECT_FALSE(page.addOpen());
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Idle; }));
}

TEST_F(BotPage, AFailedAddKeepsTheTextsUntilTheNameIsEdited)
{
    BotPresenter page;
    script->bots = {test::bot("kitchen", "555")};  // the session resolved is already a bot
    // The model must know of the existing bot before the add, since the script was changed after
    // launch.
    test::await(model->refresh());
    page.setName(QStringLiteral("Kitchen"));
    page.setAgain(QStringLiteral("Kitchen"));
    page.addByName();
    ASSERT_TRUE(test::spinUntil([&] { return page.phase() == ButtonPhase::Failed; }));
    EXPECT_EQ(page.name(), QStringLiteral("Kitchen"));
    page.setAgain(QStringLiteral("Kitchen "));
    EXPECT_EQ(page.phase(), ButtonPhase::Failed) << "the confirmation does not clear it";
    page.setName(QStringLiteral("Kitchen "));
    EXPECT_EQ(page.phase(), ButtonPhase::Idle);
}

// Success empties both fields but leaves the advanced section open, unlike an add by name, which
// closes its own. The spoken name " Garage " is handed on with its spaces and is stored as
// "Garage".
TEST_F(BotPage, ASessionAddPassesTheTextsAsTypedAndStaysOpen)
{
    BotPresenter page;
    page.setAdvancedOpen(true);
    page.setSessionId(QStringLiteral("777"));
    page.setSpokenName(QStringLiteral(" Garage "));
    page.addBySession();
    ASSERT_TRUE(test::spinUntil([&] { return page.sessionPhase() == ButtonPhase::Done; }));
    ASSERT_EQ(script->bots.size(), 1u);
    EXPECT_EQ(script->bots[0].sessionId, "777");
    EXPECT_EQ(script->bots[0].name, "Garage");
    EXPECT_EQ(page.sessionId(), QString());
    EXPECT_EQ(page.spokenName(), QString());
    EXPECT_TRUE(page.advancedOpen());

    // Digits of another script enable the button; the model refuses them.
    page.setSessionId(QStringLiteral("\u0661\u0662"));
    page.setSpokenName(QStringLiteral("Den"));
    ASSERT_TRUE(page.canAddSession());
    page.addBySession();
    ASSERT_TRUE(test::spinUntil([&] { return page.sessionPhase() == ButtonPhase::Failed; }));
    // Differs from the form above, where editing the name clears the failure.
    page.setSpokenName(QStringLiteral("Den 2"));
    EXPECT_EQ(page.sessionPhase(), ButtonPhase::Failed) << "only a new press leaves a failure";
}

TEST_F(BotPage, CreatingAsksFirstAndPassesTheNameAsTyped)
{
    BotPresenter page;
    page.setNewName(QStringLiteral("  New room "));
    // The question shows the trimmed name, while newName keeps the text as typed, also after a
    // cancel.
    EXPECT_EQ(page.createName(), QStringLiteral("New room"));
    page.askCreate();
    EXPECT_TRUE(page.confirmingCreate());
    page.cancelCreate();
    EXPECT_FALSE(page.confirmingCreate());
    EXPECT_EQ(page.createPhase(), ButtonPhase::Idle);
    EXPECT_EQ(page.newName(), QStringLiteral("  New room "));
    page.askCreate();
    page.create();
    EXPECT_FALSE(page.confirmingCreate());
    EXPECT_EQ(page.createPhase(), ButtonPhase::Busy);
    // Waits for the end of Busy rather than for Done, so a failed creation shows up as a wrong
    // phase in the next check instead of a timeout.
    ASSERT_TRUE(test::spinUntil([&] { return page.createPhase() != ButtonPhase::Busy; }));
    EXPECT_EQ(page.createPhase(), ButtonPhase::Done);
    EXPECT_EQ(page.newName(), QString());
}

TEST_F(BotPage, RenameClosesTheSheetAtOnceAndRemoveAsksFirst)
{
    script->bots = {test::bot("kitchen", "202")};
    test::await(model->refresh());
    BotPresenter page;
    page.startRename(QStringLiteral("kitchen"), QStringLiteral("Bot kitchen"));
    EXPECT_EQ(page.renameText(), QStringLiteral("Bot kitchen"));
    // Spaces and tabs alone count as blank, so rename() sends nothing and the sheet stays open on
    // the same bot.
    page.setRenameText(QStringLiteral(" \t"));
    page.rename();
    EXPECT_EQ(page.renaming(), QStringLiteral("kitchen")) << "blank: nothing happens";
    page.cancelRename();
    // Opening again must start from the name passed in, not from the blank text left by the
    // cancelled edit.
    page.startRename(QStringLiteral("kitchen"), QStringLiteral("Bot kitchen"));
    EXPECT_EQ(page.renameText(), QStringLiteral("Bot kitchen")) << "the current name again";
    page.setRenameText(QStringLiteral("Cuisine"));
    // With the call held, the empty renaming() below shows that the sheet closes without waiting
    // for the backend.
    script->hold.insert("renameBot");
    page.rename();
    EXPECT_EQ(page.renaming(), QString());
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("renameBot"); }));
    script->release("renameBot");
    // The sheet is already closed, so the new name in the model's snapshot is the sign that the
    // rename went through.
    ASSERT_TRUE(test::spinUntil([&] { return model->snapshot().bots.at(0).name == "Cuisine"; }));

    page.askRemoval(QStringLiteral("kitchen"), QStringLiteral("Cuisine"));
    EXPECT_EQ(page.removingName(), QStringLiteral("Cuisine"));
    page.cancelRemoval();
    EXPECT_EQ(script->count("removeBot"), 0u);
    page.askRemoval(QStringLiteral("kitchen"), QStringLiteral("Cuisine"));
    page.remove();
    // The question closes at once here too; the bot leaves the snapshot when the call is done.
    EXPECT_EQ(page.removing(), QString());
    ASSERT_TRUE(test::spinUntil([&] { return model->snapshot().bots.empty(); }));
}

// The held add outlives its page. The bot must still arrive in the model's snapshot, and the
// answer must not reach the destroyed presenter, for which the last spin leaves time.
TEST_F(BotPage, APageGoneBeforeTheModelAnswersHearsNothing)
{
    auto page = std::make_unique<BotPresenter>();
    page->setName(QStringLiteral("Kitchen"));
    page->setAgain(QStringLiteral("Kitchen"));
    script->hold.insert("addBot");
    page->addByName();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("addBot"); }));
    page.reset();
    script->release("addBot");
    ASSERT_TRUE(test::spinUntil([&] { return model->snapshot().bots.size() == 1; }));
    test::spinFor(20);
}

} // namespace
} // namespace velmora
