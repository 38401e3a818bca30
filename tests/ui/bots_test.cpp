/*
 * Checks how bots get their names and keys and how they are added, renamed and removed through
 * AppModel. The naming rules are plain functions and are run over tables of input. Adding works
 * against a fake bot service, one step after the other on a single model, so a later step finds
 * the sessions and bots of the earlier ones; each outcome is read from the returned flag, the
 * notice and the log. Changes to existing bots run over the scripted host, whose bots, log entries
 * and dropped downloads can be read directly.
 */
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.hpp"
#include "ui/app_error.hpp"
#include "ui/host_fixture.hpp"
#include "ui/model_fixture.hpp"

using namespace velmora;
using test::bot;
using test::token;

namespace {

TEST(BotNames, DeriveKey)
{
    const std::string digits40(40, '7');
    // A key has at most 32 characters. Forty letters are cut to 32, and a session id of 40 digits
    // keeps 28 after the four of `bot-`. With 31 letters, a space and `b` the raw key has 33; the
    // cut at 32 leaves a trailing dash, which is dropped too, so 31 remain.
    const struct {
        // A name that leaves no usable letter, like the Japanese one, falls back on the session id
        // just as a taken key does.
        std::string name;
        std::string sessionId;
        std::set<std::string> taken;
        std::string key;
    } cases[] = {
        {"Kitchen", "555", {}, "kitchen"},
        {"Kitchen", "555", {"kitchen"}, "bot-555"},
        {"Kitchen", "555", {"kitchen", "bot-555"}, "bot-555"},  // both taken: the fallback all the same
        {"Küche", "555", {}, "ku-che"},                         // the decomposed diaeresis is a gap
        {"Ｋｉｔｃｈｅｎ", "555", {}, "kitchen"},                // full-width letters
        {"日本語", "555", {}, "bot-555"},
        {"日本語", digits40, {}, "bot-" + digits40.substr(0, 28)},
        {std::string(40, 'a'), "1", {}, std::string(32, 'a')},
        {std::string(31, 'a') + " b", "1", {}, std::string(31, 'a')},  // the cut ends on "-"
        {"  Living Room!  ", "1", {}, "living-room"},
        {"-Hall-", "1", {}, "hall"},
        {"Garage 2", "1", {}, "garage-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppModel::deriveKey(c.name, c.sessionId, c.taken), c.key) << c.name;
}

TEST(BotNames, CleanName)
{
    // Only the ends are trimmed, line breaks included; the space inside stays.
    EXPECT_EQ(AppModel::cleanName("  Living room \n"), "Living room");
    EXPECT_EQ(AppModel::cleanName(std::string(60, 'x')), std::string(60, 'x'));
    // Counted in user-perceived characters: 60 letters with a combining accent each still fit.
    std::string accented;
    // Each round adds three bytes and two code points, so the result has 180 bytes and 120 code
    // points and still counts as 60 characters.
    for (int i = 0; i < 60; ++i)
        accented += "e\xCC\x81";
    EXPECT_EQ(AppModel::cleanName(accented), accented);
    // Too long and nothing but white space are refused with the same code. The failure below does
    // not end the test, so the remaining values are still tried.
    for (const std::string& bad : {std::string(61, 'x'), std::string("   "), std::string("\n\t")}) {
        try {
            AppModel::cleanName(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.code(), "name");
        }
    }
}

// The ways of adding a bot, one after the other on one model, against the fake bot service.
struct AddBots : test::HostFixture {
    // Takes the expected sentence from the model itself, so the tests hold in whatever language it
    // speaks. Needs a launched model.
    std::string text(const std::string& code) const { return model->message(std::make_exception_ptr(AppError(code))); }
    std::optional<std::string> lastSetupLog() const
    {
        std::optional<std::string> out;
        // Reads the whole log anew on each call. A log that does not exist yet reads as empty, and
        // the result is then nullopt.
        std::istringstream lines(test::slurp(home.logs() / "velmora.jsonl"));
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"event\":\"setup\"") != std::string::npos)
                out = line;
        return out;
    }
    // The log has a writer thread of its own: waits for the line.
    bool logged(const std::string& fragment) const
    {
        return test::spinUntil(
            [&] {
                const auto line = lastSetupLog();
                // Looks at the last setup line alone, so a fragment that stands in an earlier one
                // does not count.
                return line && line->find(fragment) != std::string::npos;
            },
            5000);
    }
};

TEST_F(AddBots, EachPathsOutcome)
{
    saveKey("sk-good-key-0001");
    auto& m = launch();
    // Four sessions exist before any row runs. Garage is left out on purpose, and no session is
    // called just `pantry`.
    const auto kitchen = bdk.createSession("Kitchen", 0);
    const auto hall = bdk.createSession("Hall", 0);
    const auto cellar = bdk.createSession("Cellar", 0);
    const auto oldPantry = bdk.createSession("Old pantry", 0);
    const std::string saved = m.tr().saved();

    // The order of the rows counts: Kitchen and Hall must be configured before the rows that
    // expect `taken`, and the full-width pantry before the last row.
    const struct {
        std::string what;
        // A function and not a task, so that no action starts before the loop reaches its row.
        std::function<UiTask<bool>()> action;
        bool result;
        std::string notice;
        std::string log;  // a fragment of the last setup line of the log
    } cases[] = {
        {"by name", [&] { return m.addByName("Kitchen", "  Kitchen\n", true); }, true, saved,
         R"("action":"bot-add","event":"setup","outcome":"ok")"},
        {"the repetition differs in case", [&] { return m.addByName("Hall", "hall", true); }, false,
         text("confirm-name"), R"("outcome":"ok")"},
        {"by session id, spaces around", [&] { return m.addBySession(" " + hall + " ", "Hall", false); }, true, saved,
         R"("outcome":"ok")"},
        {"a session id with a letter", [&] { return m.addBySession("12a", "Cellar", true); }, false, text("session"),
         R"("outcome":"ok")"},
        {"a session id of 41 digits", [&] { return m.addBySession(std::string(41, '1'), "Cellar", true); }, false,
         text("session"), R"("outcome":"ok")"},
        {"a session already configured", [&] { return m.addByName("Kitchen", "Kitchen", true); }, false, text("taken"),
         R"("outcome":"ok")"},
        {"created, already configured", [&] { return m.createBot("Hall"); }, false, text("taken"),
         R"("action":"bot-create","event":"setup","outcome":"existed")"},
        {"created, found in the account", [&] { return m.createBot("Cellar"); }, true, m.tr().botExisted(),
         R"("action":"bot-add","event":"setup","outcome":"ok")"},
        {"created anew", [&] { return m.createBot("Garage"); }, true, saved,
         R"("action":"bot-add","event":"setup","outcome":"ok")"},
        {"a full-width name to be found later", [&] { return m.addBySession(oldPantry, "ＰＡＮＴＲＹ", true); }, true,
         saved, R"("outcome":"ok")"},
        {"by name, unknown to the service", [&] { return m.addByName("pantry", "pantry", true); }, false,
         text("created-new"), R"("action":"bot-add-name","event":"setup","outcome":"created-new")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::await(c.action()), c.result);
        ASSERT_FALSE(m.toasts().empty());
        EXPECT_EQ(m.toasts().back().text.toStdString(), c.notice);
        // A row refused early adds no setup line and names the outcome of the row before: after
        // the mismatched repetition of Hall, the `ok` of Kitchen is still the last line.
        EXPECT_TRUE(logged(c.log)) << lastSetupLog().value_or("no setup line");
    }

    std::vector<std::string> keys;
    for (const auto& b : m.snapshot().bots)
        keys.push_back(b.key);
    // Sorted by key, not in the order of adding, which was kitchen, hall, cellar, garage, pantry.
    // The full-width name has become a plain key.
    EXPECT_EQ(keys, (std::vector<std::string>{"cellar", "garage", "hall", "kitchen", "pantry"}));
    // Hall was the one added with `false` as its last argument.
    EXPECT_FALSE(m.snapshot().bot("hall")->strictEcho);
    EXPECT_TRUE(m.snapshot().bot("kitchen")->synced);
    // Left by the last row: the service does not know `pantry`, but a configured bot has that key,
    // so the model points to it.
    ASSERT_TRUE(m.renamedNotice());
    EXPECT_EQ(m.renamedNotice()->key, "pantry");
    EXPECT_EQ(access(), AcceptedState::ok);
}

TEST_F(AddBots, WithoutAKeyOrWithARejectedOne)
{
    auto& m = launch();
    // The session exists, so the key is all that can make the adds below fail.
    const auto kitchen = bdk.createSession("Kitchen", 0);
    EXPECT_FALSE(test::await(m.addBySession(kitchen, "Kitchen", true)));
    EXPECT_EQ(m.toasts().back().text.toStdString(), text("no-credentials"));

    // Saved while the model is running; the next action must use it without a new launch.
    saveKey(test::FakeBdk::rejectedKey);
    EXPECT_FALSE(test::await(m.addBySession(kitchen, "Kitchen", true)));
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.tr()["errors.auth"]);
    EXPECT_TRUE(logged(R"("outcome":"auth")"));
    EXPECT_EQ(access(), AcceptedState::rejected);
    EXPECT_TRUE(m.snapshot().bots.empty());

    // Creating goes another way than adding by session, and must leave the key marked as rejected
    // too.
    EXPECT_FALSE(test::await(m.createBot("Kitchen")));
    EXPECT_EQ(access(), AcceptedState::rejected);
}

// Renames, switches, removals and revocations over the scripted host.
using BotChanges = test::ModelFixture;

TEST_F(BotChanges, ARemovedBotTakesTheTokensItAloneGrantedWithItsLinksAndFiles)
{
    auto& m = make();
    script->bots = {bot("kitchen", "11"), bot("hall", "12")};
    auto shared = token("aaaaaaaaaaa3", "kitchen");
    // The third token is granted by both bots, so it has to outlive the removal of one of them.
    shared.bots.push_back(BotGrant{"hall", "1"});
    script->tokens = {token("aaaaaaaaaaa1", "kitchen"), token("aaaaaaaaaaa2", "kitchen"), shared};
    m.setBuilds({{"aaaaaaaaaaa1", BuiltFile{}}, {"aaaaaaaaaaa2", BuiltFile{}}, {"aaaaaaaaaaa3", BuiltFile{}}});

    test::await(m.removeBot("kitchen"));
    // The two tokens that kitchen alone granted lose their links and builds. The shared one keeps
    // its build, because hall still grants it.
    EXPECT_EQ(script->droppedDownloads, (std::vector<std::string>{"aaaaaaaaaaa1", "aaaaaaaaaaa2"}));
    EXPECT_EQ(m.builds().size(), 1u);
    EXPECT_TRUE(m.builds().contains("aaaaaaaaaaa3"));
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "bot-remove"}}));
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.tr().saved());

    test::await(m.removeBot("kitchen"));
    EXPECT_EQ(m.toasts().back().text.toStdString(), m.message(std::make_exception_ptr(AppError("not-found"))));

    // Remembered to show that revoking an unknown token, though it raises an error notice, writes
    // no log entry and drops no download.
    const auto logged = script->logged.size();
    test::await(m.revoke("bbbbbbbbbbb1"));
    EXPECT_EQ(m.toasts().back().kind, Toast::Kind::error);
    EXPECT_EQ(script->logged.size(), logged);
    EXPECT_EQ(script->droppedDownloads.size(), 2u);

    // Revoking by hand ends the token although hall still grants it, and clears the last build.
    test::await(m.revoke("aaaaaaaaaaa3"));
    EXPECT_EQ(script->droppedDownloads.back(), "aaaaaaaaaaa3");
    EXPECT_TRUE(m.builds().empty());
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "token-revoke"}}));
}

TEST_F(BotChanges, RenameAndStrictEcho)
{
    auto& m = make();
    script->bots = {bot("kitchen", "11")};
    EXPECT_TRUE(test::await(m.renameBot("kitchen", "  Cuisine ")));
    EXPECT_EQ(script->bots[0].name, "Cuisine");
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "bot-rename"}}));
    // Two refusals, a blank name and an unknown bot; the stored name must come through both
    // unchanged.
    EXPECT_FALSE(test::await(m.renameBot("kitchen", "   ")));
    EXPECT_FALSE(test::await(m.renameBot("attic", "Attic")));
    EXPECT_EQ(script->bots[0].name, "Cuisine");

    test::await(m.setStrict("kitchen", false));
    EXPECT_FALSE(script->bots[0].strictEcho);
    EXPECT_EQ(script->logged.back(), (LogEvent{{"event", "setup"}, {"action", "bot-strict"}, {"on", false}}));
}

} // namespace
