/*
 * Checks the sheet that picks which bots a token may reach. The rules are tested first as pure
 * functions: which picks count, how they are numbered, when a box or the save button works, and
 * which names need a number to be told apart. The fixture then runs the presenter over a launched
 * model with ten scripted bots and one token. Opening copies the token's configured bots into a
 * local choice, ticks change that choice, and save() sends it to the model, whose answer closes
 * the sheet or leaves it open.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/conversation/chooser.hpp"
#include "ui/model_fixture.hpp"
#include "ui/pages/edit_bots_presenter.hpp"
#include "ui/pages/edit_bots_rules.hpp"
#include "ui/pages/model_view.hpp"

namespace velmora {
namespace {

using Keys = std::vector<std::string>;

std::vector<BotView> botList(const Keys& keys)
{
    std::vector<BotView> out;
    for (const auto& k : keys)
        out.push_back(BotView{k, "Bot " + k, "1"});
    return out;
}

// Picks are a set and carry no order of ticking; the bot list decides the order. Picking d, b and
// a gives a, b, d with the numbers 1, 2, 3, and the unpicked c uses up no number. A key that is
// not chosen gets 0.
TEST(EditBotsRules, ChosenFollowsTheBotListAndNumbersFromOne)
{
    const auto bots = botList({"a", "b", "c", "d"});
    struct Case {
        const char* what;
        std::set<std::string> picked;
        Keys chosen;
    };
    const Case cases[] = {
        {"ticked from the bottom up", {"d", "b", "a"}, {"a", "b", "d"}},
        {"nothing", {}, {}},
        {"a removed bot is left out", {"gone", "c"}, {"c"}},
        {"only removed bots", {"gone", "lost"}, {}},
    };
    for (const Case& c : cases) {
        const Keys chosen = EditBotsRules::chosen(bots, c.picked);
        EXPECT_EQ(chosen, c.chosen) << c.what;
        for (std::size_t i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(EditBotsRules::number(chosen, chosen[i]), int(i) + 1) << c.what;
    }
    EXPECT_EQ(EditBotsRules::number({"a", "d"}, "b"), 0) << "not chosen";
}

// The limit stops new ticks at nine and leaves ticked boxes free to be cleared, even with 12
// chosen. Without that, a choice over the limit could not be brought back down.
TEST(EditBotsRules, NineChosenBotsLockOnlyTheClearBoxes)
{
    struct Case {
        bool ticked;
        std::size_t chosen;
        bool canTick;
    };
    const Case cases[] = {
        {false, 0, true}, {false, 8, true}, {false, 9, false}, {false, 12, false},
        {true, 9, true},  {true, 12, true}, {true, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditBotsRules::canTick(c.ticked, c.chosen), c.canTick) << c.ticked << " " << c.chosen;
    EXPECT_FALSE(EditBotsRules::canSave({}, false));
    EXPECT_FALSE(EditBotsRules::canSave({"a"}, true));
    EXPECT_TRUE(EditBotsRules::canSave({"a"}, false));
}

// The result is a set of the token's keys that the snapshot still lists: "gone" and "lost" are
// dropped, and the token's own order does not matter.
TEST(EditBotsRules, TheOpeningKeepsOnlyConfiguredBots)
{
    Snapshot s;
    s.bots = botList({"a", "b"});
    TokenView t;
    t.bots = {"b", "gone", "a", "lost"};
    EXPECT_EQ(EditBotsRules::startPicked(t, s), (std::set<std::string>{"a", "b"}));
}

TEST(EditBotsRules, NumberOnlyWarnsOfNamesThatCannotBeSaidApart)
{
    Chooser::prepare();
    Snapshot s;
    // "yes" and "ja" are both bot names so that one choice can give different answers by language:
    // en-US reports "yes" and de-DE reports "ja". Names come back, not keys, so two chosen bots
    // called Kitchen give that name twice.
    s.bots = {BotView{"k1", "Kitchen", "1"}, BotView{"k2", "Kitchen", "2"}, BotView{"h", "Hall", "3"},
              BotView{"n", "3", "4"}, BotView{"y", "yes", "5"}, BotView{"j", "ja", "6"}};
    struct Case {
        const char* what;
        Keys chosen;
        std::string siriLang;
        Keys names;
    };
    const Case cases[] = {
        {"two of one name: once each", {"k1", "k2", "h"}, "en-US", {"Kitchen", "Kitchen"}},
        {"a number", {"n", "h"}, "en-US", {"3"}},
        {"a reserved word of the Shortcut's language", {"y", "j", "h"}, "en-US", {"yes"}},
        {"German hears 'ja' as yes", {"y", "j", "h"}, "de-DE", {"ja"}},
        {"no locale checks in English", {"y", "j"}, "", {"yes"}},
        {"removed keys are skipped", {"gone", "h"}, "en-US", {}},
        {"nothing chosen", {}, "en-US", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditBotsRules::numberOnly(c.chosen, s, c.siriLang), c.names) << c.what;
}

// The sheet over a model whose entry Shortcut grants bots a, b and a removed one.
struct EditBotsModel : test::ModelFixture {
    void SetUp() override
    {
        // Ten bots are one more than the limit of nine, so the last box can be seen locked.
        // Script, launch and setTokenId run in this order because the sheet fills its choice from
        // the bots and the token the model has loaded.
        for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
            script->bots.push_back(test::bot(key, "1"));
        TokenInfo t = test::token("e0e0e0e0e0e0", "b");
        // The removed bot sits between the others and b comes before a, so the tests can tell the
        // list's order from the token's.
        t.bots = {BotGrant{"b", "1"}, BotGrant{"gone", "1"}, BotGrant{"a", "1"}};
        t.mode = ShortcutMode::entry;
        script->tokens.push_back(t);
        make();
        ModelView::instance()->attach(*model);
        test::await(model->launch());
        sheet.setTokenId("e0e0e0e0e0e0");
    }
    // As a member, the sheet exists before SetUp attaches the model and is destroyed after
    // TearDown has ended it, so it must cope with both.
    EditBotsPresenter sheet;
};

TEST_F(EditBotsModel, ARemovedBotNeitherCountsNorIsSaved)
{
    EXPECT_EQ(sheet.chosen(), (QStringList{"a", "b"}));
    EXPECT_EQ(sheet.label(), "Ask e0e0e0e0e0e0");
    // Seven ticks on top of a and b make exactly nine. If "gone" still counted, the limit would be
    // reached one bot too early.
    for (const char* key : {"c", "d", "e", "f", "g", "h", "i"})
        sheet.tick(key, true);
    EXPECT_EQ(sheet.chosen().size(), 9) << "nine configured bots, whatever the token held";
    sheet.tick("j", true);
    EXPECT_EQ(sheet.chosen().size(), 9) << "the limit";
    // The rows list all ten bots, chosen or not. Value 3 is the bot's number, 0 when not chosen,
    // and value 4 tells whether its box can be used.
    const auto& rows = sheet.rows()->rows();
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[9].values[3].toInt(), 0) << "j has no number";
    EXPECT_FALSE(rows[9].values[4].toBool()) << "j cannot be ticked";
    EXPECT_TRUE(rows[0].values[4].toBool()) << "a ticked box can be cleared";
    sheet.tick("a", false);
    EXPECT_TRUE(sheet.rows()->rows()[9].values[4].toBool()) << "room again";
    EXPECT_EQ(sheet.rows()->rows()[1].values[3].toInt(), 1) << "b moves up to 1";

    sheet.save();
    ASSERT_TRUE(test::spinUntil([&] { return !script->tokenBots.empty(); }));
    std::vector<std::string> saved;
    for (const auto& b : script->tokenBots.front().second)
        saved.push_back(b.key);
    // Nine chosen less the cleared a leaves eight, sent in list order and without the removed bot.
    EXPECT_EQ(saved, (Keys{"b", "c", "d", "e", "f", "g", "h", "i"}));
}

TEST_F(EditBotsModel, SaveRunsOnceAndClosesOnlyWhenStored)
{
    QSignalSpy saved(&sheet, &EditBotsPresenter::saved);
    // Holding the call keeps saving() true long enough to try a second save and a tick during it.
    script->hold.insert("setTokenBots");
    sheet.save();
    EXPECT_TRUE(sheet.saving());
    EXPECT_FALSE(sheet.canSave());
    sheet.save();  // Return pressed during the save
    sheet.tick("c", true);  // the boxes stay usable
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("setTokenBots"); }));
    script->release("setTokenBots");
    ASSERT_TRUE(test::spinUntil([&] { return !sheet.saving(); }));
    EXPECT_EQ(script->count("setTokenBots"), 1u);
    EXPECT_EQ(saved.size(), 1);

    // A bot removed meanwhile: the model refuses, the sheet stays open and can save again.
    sheet.tick("c", true);
    // Index 2 is c. It is taken from the script without a refresh, so the model and the sheet
    // still offer it when save() is pressed, and the refusal comes from the save itself.
    script->bots.erase(script->bots.begin() + 2);
    sheet.save();
    ASSERT_TRUE(test::spinUntil([&] { return !sheet.saving(); }));
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(model->toasts().back().text, QString::fromStdString(model->tr().errNotFound()));
    EXPECT_EQ(sheet.chosen(), (QStringList{"a", "b"})) << "the refresh dropped c from the choice";
    EXPECT_TRUE(sheet.canSave());
}

TEST_F(EditBotsModel, NothingChosenCannotBeSaved)
{
    sheet.tick("a", false);
    sheet.tick("b", false);
    EXPECT_TRUE(sheet.noneChosen());
    EXPECT_FALSE(sheet.canSave());
    sheet.save();
    // Gives a wrongly started save time to reach the script before the calls are counted.
    test::spinFor(50);
    EXPECT_EQ(script->count("setTokenBots"), 0u);
    // begin() drops the cleared boxes and fills the choice from the token again, as nothing was
    // stored.
    sheet.begin();
    EXPECT_EQ(sheet.chosen(), (QStringList{"a", "b"})) << "each opening starts from the token";
}

TEST_F(EditBotsModel, SheetGoneBeforeTheSaveEnds)
{
    // Made on the heap so that it can be deleted in the middle of the held save; the fixture's own
    // sheet lives until the test is over.
    auto* gone = new EditBotsPresenter;
    gone->setTokenId("e0e0e0e0e0e0");
    script->hold.insert("setTokenBots");
    gone->save();
    ASSERT_TRUE(test::spinUntil([&] { return script->isWaiting("setTokenBots"); }));
    delete gone;
    script->release("setTokenBots");
    ASSERT_TRUE(test::spinUntil([&] { return !script->tokenBots.empty(); }));
    EXPECT_EQ(model->toasts().back().text, QString::fromStdString(model->tr().saved())) << "the model's notice still comes";
}

} // namespace
} // namespace velmora
