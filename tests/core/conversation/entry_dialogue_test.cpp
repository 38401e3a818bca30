/*
 * Plays short scripted talks against the dialogue in which a user picks a bot, and compares the
 * reply, log entry and stored state with what a table expects. Each row gets a fresh fixture with
 * three bots, opens a run, and sends its replies as steps 1, 2, 3 and so on, since the opening was
 * step 0. The same run id is carried through the row, so misses, a pinned bot or a spent way back
 * affect the replies after it. The later tests look at the activity record, at a service with a
 * worker pool, and at a repeated step.
 */
#include "core/conversation/entry_dialogue.hpp"

#include <functional>
#include <string>
#include <vector>

#include <asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "conversation_fixture.hpp"

namespace velmora {
namespace {

using test::choice;
using test::ConversationFixture;
using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;
using F = ConversationFixture;

// The menu for all three bots of the fixture. Rows that remove Gamma spell out the shorter menu
// instead, which is how they prove that the list was fetched again.
const std::string menu = "Which bot? 1 Alpha, 2 Beta, 3 Gamma.";
// Said when the dialogue closes on a miss. With steps to spare that is the second miss; at the
// last step it also closes a talk in which a bot was matched.
const std::string notFound = "I didn't find that bot.";

// One reply of the user and what the step answers. `dialogue` false: the dialogue let the words
// through to the conversation ("answered" is the bot's answer).
struct Turn {
    const char* said;
    const char* outcome;
    Next next;
    // Left empty, the spoken text isn't compared; outcome and next still are.
    std::string say = {};
    bool dialogue = true;
};

// One scripted talk. The turns are sent in order on one run, so a turn's expected outcome depends
// on those before it.
struct Row {
    const char* name;
    std::vector<Turn> turns;
    // Highest step number, given at the opening. Ten is beyond the longest row, so the step limit
    // matters just in the rows that set 2.
    std::int64_t last = 10;
    // The opening has fetched its list by the time this runs, so a bot removed here is still
    // offered until the dialogue fetches again. That lets a row tell the old snapshot from a fresh
    // list.
    std::function<void(F&)> before = {};              // after the opening
    std::function<void(F&, const ConversationRunState&)> after = {};
};

// Two misses end the dialogue: the first repeats the menu, the second says notFound. A denied near
// match counts as a miss, so "alpa", "no", "alpa", "no" closes at step 4 even though no name was
// unknown.
const Row rows[] = {
    {"an exact name pins the bot at once",
     {{"Alpha", "chosen", Next::listen, "Alpha. What would you like to ask?"}, {"what's new", "answered", Next::listen, "Sunny.", false}},
     10, {},
     [](F& f, const ConversationRunState& st) {
         EXPECT_EQ(st.botKey, "alpha");
         EXPECT_EQ(st.sessionId, "s-alpha");
         EXPECT_EQ(st.botName, "Alpha");
         // Set by the choice in step 1 and cleared by the question in step 2. From then on a "no"
         // is no longer taken as regret about the choice.
         EXPECT_FALSE(st.justChosen);
         ASSERT_EQ(f.asked.size(), 1u);
         EXPECT_EQ(f.asked[0].botKey, "alpha");
         // The step that chose the bot isn't passed on to it, so step 2 of the run is turn 1 for
         // the bot.
         EXPECT_EQ(f.asked[0].turn, 1);
     }},
    {"a number word is an exact choice",
     {{"two", "chosen", Next::listen, "Beta. What would you like to ask?"}}, 10, {},
     [](F&, const ConversationRunState& st) {
         // "two" picks by position in the menu, where Beta is second.
         EXPECT_EQ(st.botKey, "beta");
         EXPECT_TRUE(st.justChosen);
         // An exact choice leaves the way back open: a "no" in the next step would return to the
         // menu.
         EXPECT_TRUE(st.mayReturn);
         EXPECT_TRUE(std::holds_alternative<Pinned>(st.phase));
     }},
    {"no while choosing is an end word", {{"no", "end-word", Next::end, "Okay."}}},
    {"stop while confirming", {{"alpa", "confirm", Next::listen, "Did you mean Alpha?"}, {"stop", "end-word", Next::end}}},
    {"no while confirming is a miss",
     {{"alpa", "confirm", Next::listen}, {"no", "no-match", Next::listen, menu}}, 10, {},
     [](F&, const ConversationRunState& st) {
         const auto* c = std::get_if<Choosing>(&st.phase);
         ASSERT_TRUE(c);
         // The denial returns the run from confirming to choosing and takes the miss along.
         EXPECT_EQ(c->misses, 1);
     }},
    {"denied near matches count toward the limit",
     {{"alpa", "confirm", Next::listen},
      {"no", "no-match", Next::listen},
      {"alpa", "confirm", Next::listen},
      {"no", "no-match", Next::end, notFound}}},
    {"a near match denied, then an exact name",
     {{"alpa", "confirm", Next::listen}, {"nope", "no-match", Next::listen}, {"beta", "chosen", Next::listen}}},
    {"a near match confirmed; no then is a conversation's end word",
     {{"alpa", "confirm", Next::listen},
      {"yes", "chosen", Next::listen, "Alpha. What would you like to ask?"},
      {"no", "end-word", Next::end, "Okay.", false}},
     10, {},
     [](F& f, const ConversationRunState& st) {
         EXPECT_EQ(st.botKey, "alpha");
         // A bot confirmed with "yes" offers no way back, unlike one named exactly. The "no" that
         // follows therefore passes through to the conversation and ends it there.
         EXPECT_FALSE(st.mayReturn);
         EXPECT_FALSE(st.justChosen);
         // The conversation handles the end word itself; the bot doesn't hear it.
         EXPECT_TRUE(f.asked.empty());
     }},
    {"yes while choosing names no bot", {{"yes", "no-match", Next::listen, menu}}},
    {"empty replies while choosing", {{"", "no-match", Next::listen, menu}, {" ", "no-match", Next::end, notFound}}},
    {"an empty reply while confirming is a miss",
     {{"alpa", "confirm", Next::listen}, {"", "no-match", Next::listen, menu}}},
    {"two misses", {{"xylophone", "no-match", Next::listen, menu}, {"quartz", "no-match", Next::end, notFound}}},
    {"an exact choice at the last step pins the bot but closes",
     {{"xylophone", "no-match", Next::listen}, {"alpha", "no-match", Next::end, notFound}}, 2, {},
     [](F&, const ConversationRunState& st) { EXPECT_EQ(st.botKey, "alpha"); }},
    {"a near match at the last step closes naming the candidate",
     {{"xylophone", "no-match", Next::listen}, {"alpa", "no-match", Next::end, notFound}}, 2},
    {"no right after an exact choice goes back to the menu once",
     {{"alpha", "chosen", Next::listen},
      {"no", "no-match", Next::listen, "Which bot? 1 Alpha, 2 Beta."},
      {"beta", "chosen", Next::listen},
      {"no", "no-match", Next::end, notFound}},
     10,
     [](F& f) { f.bots.pop_back(); }, // the way back fetches the list afresh
     [](F& f, const ConversationRunState& st) {
         // One fetch at the opening and one on the way back. Choosing Beta afterwards uses the
         // second list.
         EXPECT_EQ(f.choiceCalls, 2);
         EXPECT_EQ(st.botKey, "beta"); // kept in the ended run
         // Going back spent the single return, so the second "no" closed the run instead of
         // showing the menu again.
         EXPECT_FALSE(st.mayReturn);
     }},
    {"back at the menu, the misses start again and no bot is held",
     {{"alpha", "chosen", Next::listen}, {"no", "no-match", Next::listen, menu}, {"quartz", "no-match", Next::listen, menu}},
     10, {},
     [](F&, const ConversationRunState& st) {
         // Key, session and name must be cleared together, or a later choice could carry on with
         // Alpha's session.
         EXPECT_FALSE(st.botKey);
         EXPECT_FALSE(st.sessionId);
         EXPECT_FALSE(st.botName);
         const auto* c = std::get_if<Choosing>(&st.phase);
         ASSERT_TRUE(c);
         // This miss is "quartz". Had the "no" before it counted too, "quartz" would have been the
         // second miss and closed the run.
         EXPECT_EQ(c->misses, 1);
     }},
    {"no right after an exact choice, with no bot left",
     {{"alpha", "chosen", Next::listen}, {"no", "not-configured", Next::end}}, 10, [](F& f) { f.bots.clear(); },
     [](F& f, const ConversationRunState&) { EXPECT_EQ(f.choiceCalls, 2); }},
    {"another name right after a choice is a question for the chosen bot",
     {{"alpha", "chosen", Next::listen}, {"Beta", "answered", Next::listen, "Sunny.", false}}, 10, {},
     [](F& f, const ConversationRunState&) {
         ASSERT_EQ(f.asked.size(), 1u);
         EXPECT_EQ(f.asked[0].botKey, "alpha");
         // A bot is pinned by now, so the name of another one is plain text for Alpha and doesn't
         // switch bots.
         EXPECT_EQ(f.asked[0].text, "Beta");
     }},
    {"a refused pin is a miss with a fresh list",
     {{"alpha", "no-match", Next::listen, "Which bot? 1 Alpha, 2 Beta."}}, 10,
     [](F& f) {
         // The name still matches in the snapshot, but pinning it fails. The dialogue then drops
         // the snapshot and builds the menu from a new fetch, which no longer has Gamma.
         f.refusedPins = {"alpha"};
         f.bots.pop_back();
     },
     [](F& f, const ConversationRunState& st) {
         EXPECT_EQ(f.choiceCalls, 2);
         EXPECT_FALSE(st.botKey);
         const auto* c = std::get_if<Choosing>(&st.phase);
         ASSERT_TRUE(c);
         EXPECT_EQ(c->snapshot.size(), 2u);
         // The refused pin counts like an unknown name, so one more miss would close the run.
         EXPECT_EQ(c->misses, 1);
     }},
    {"a refused pin and an empty fresh list",
     {{"alpha", "not-configured", Next::end}}, 10,
     [](F& f) {
         f.refusedPins = {"alpha"};
         f.bots.clear();
     }},
    {"a refused pin at the limit fetches nothing",
     {{"xylophone", "no-match", Next::listen}, {"alpha", "no-match", Next::end, notFound}}, 10,
     [](F& f) { f.refusedPins = {"alpha"}; },
     [](F& f, const ConversationRunState&) { EXPECT_EQ(f.choiceCalls, 1); }},
    {"a confirmed near match whose pin is refused",
     {{"alpa", "confirm", Next::listen}, {"yes", "no-match", Next::listen, menu}}, 10,
     [](F& f) { f.refusedPins = {"alpha"}; }},
};

TEST(EntryDialogue, Transitions)
{
    for (const Row& row : rows) {
        F f;
        // The order matters: it gives the menu numbers 1 to 3.
        f.bots = {choice("Alpha"), choice("Beta"), choice("Gamma")};
        const std::string run = f.openEntry(row.last);
        if (row.before)
            row.before(f);
        std::int64_t n = 0;
        for (const Turn& t : row.turns) {
            ++n;
            // Taken before the send, so that the check below can demand exactly one new log entry
            // for this step.
            const std::size_t before = f.events.size();
            const StepReply reply = f.send(f.entryStep(run, n, t.said));
            const std::string where = std::string(row.name) + ", step " + std::to_string(n);
            // Stops here on failure, because the next line dereferences the activity.
            ASSERT_TRUE(reply.activity) << where;
            EXPECT_EQ(reply.activity->outcome, t.outcome) << where;
            EXPECT_EQ(reply.response.next, t.next) << where;
            EXPECT_EQ(reply.response.ask, "Anything else?") << where;
            EXPECT_EQ(reply.response.run, run) << where;
            if (!t.say.empty())
                EXPECT_EQ(reply.response.say, t.say) << where;
            // A closing reply ends the run: no step follows it.
            if (t.next == Next::end)
                EXPECT_NE(f.service->runs().check(run, "tok", n + 1, "").kind, StepCheckKind::next) << where;
            // These checks hold for the dialogue's own replies: mode v2 while it listens, v1 when
            // it closes, and a log entry with the first six characters of the run id. Turns passed
            // to the conversation skip them.
            if (t.dialogue) {
                EXPECT_EQ(reply.response.mode, t.next == Next::listen ? Mode::v2 : Mode::v1) << where;
                ASSERT_EQ(f.events.size(), before + 1) << where;
                EXPECT_EQ(f.events.back(), (LogEvent{{"event", "conversation"},
                                                     {"run", run.substr(0, 6)},
                                                     {"step", n},
                                                     {"outcome", t.outcome},
                                                     {"next", t.next == Next::listen ? "listen" : "end"}}))
                    << where;
            }
        }
        // The state can still be read after the run has ended, which rows with a closing last turn
        // rely on.
        if (row.after)
            row.after(f, f.state(run));
    }
}

// The activity names the bot the reply speaks of: the chosen one, the candidate, or none.
TEST(EntryDialogue, ActivityNamesTheBotOfTheReply)
{
    F f;
    f.bots = {choice("Alpha"), choice("Beta")};
    // Step 2 is the last one here. "yes" thus confirms Alpha but comes too late to ask anything,
    // so the outcome is no-match while the activity still names Alpha.
    const std::string run = f.openEntry(2);
    EXPECT_EQ(f.send(f.entryStep(run, 1, "alpa")).activity,
              (StepActivity{"confirm", 1, "alpha", "Alpha", std::nullopt, std::nullopt}));
    EXPECT_EQ(f.send(f.entryStep(run, 2, "yes")).activity,
              (StepActivity{"no-match", 2, "alpha", "Alpha", std::nullopt, std::nullopt}));

    F g;
    g.bots = {choice("Alpha"), choice("Beta")};
    const std::string run2 = g.openEntry();
    // An unknown word leaves no candidate, so key and name stay unset.
    EXPECT_EQ(g.send(g.entryStep(run2, 1, "quartz")).activity,
              (StepActivity{"no-match", 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

// With a worker pool the chooser's tables are built there as the service starts; an entry step
// waits for them on the loop.
TEST(EntryDialogue, ChooserTablesBuiltOffTheLoop)
{
    // Declared first and so destroyed last: the service that uses its executor goes before it.
    asio::thread_pool workers(1);
    F f;
    ConversationService::Options o;
    o.workers = workers.get_executor();
    auto service = ConversationService::create(f.ctx.get_executor(), o);
    f.bots = {choice("Alpha"), choice("Beta")};
    // An opening is step 0 with an empty run id. Its reply brings the id that the next step must
    // send.
    ConversationStep open = f.entryStep("", 0);
    open.last = 10;
    const std::string run = runBlocking(f.ctx, service->step(open)).response.run;
    EXPECT_EQ(runBlocking(f.ctx, service->step(f.entryStep(run, 1, "beta"))).activity->outcome, "chosen");
    EXPECT_TRUE(Chooser::prepared());
    workers.join();
}

// A retry of a choosing step hears the first reply and does not run the dialogue again.
TEST(EntryDialogue, RetryDoesNotChooseAgain)
{
    F f;
    f.bots = {choice("Alpha"), choice("Beta")};
    const std::string run = f.openEntry();
    const StepReply first = f.send(f.entryStep(run, 1, "quartz"));
    // Same run, step number and text as before, which makes it a repeat and not a new answer.
    const StepReply retry = f.send(f.entryStep(run, 1, "quartz"));
    EXPECT_EQ(retry.response, first.response);
    // A missing activity marks the repeat: the stored response is returned, but nothing new
    // happened.
    EXPECT_FALSE(retry.activity);
    const ConversationRunState st = f.state(run);
    const auto* c = std::get_if<Choosing>(&st.phase);
    ASSERT_TRUE(c);
    // Run twice, "quartz" would have made two misses and ended the run.
    EXPECT_EQ(c->misses, 1);
}

} // namespace
} // namespace velmora
