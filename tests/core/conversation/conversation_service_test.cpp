/*
 * Checks what a conversation step replies, records and logs, from the opening of a run to its end.
 * A table of short dialogues covers the replies, and after a row with a run id it probes the run
 * store to see whether the run still takes a step. The other tests look at what a table of
 * finished steps cannot show: they spawn steps, hold the ask at a gate, and change the grant or
 * drop the service before releasing it. The rest covers follow-up waits, prompt cutting, failing
 * callbacks and the limit on offered bots.
 */
#include "core/conversation/conversation_service.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "conversation_fixture.hpp"
#include "core/conversation/end_words.hpp"

namespace velmora {
namespace {

using test::askResult;
using test::choice;
using test::ConversationFixture;
using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;
using F = ConversationFixture;

// The follow-up question in English. The table expects it in every row, including those whose
// reply ends the run.
const std::string more = "Anything else?";
const std::string restartText = "Let's start again: say the Shortcut's name again.";
const std::string notConfigured = "Velmora isn't set up for this bot yet. Run velmora doctor.";

// Which run id a reply should carry.
enum class RunIs { fresh, empty, step };

// One dialogue and what its last reply must look like. The fixture is passed in, so a row can
// script bots, grant, clock and answer before or between its steps.
struct Row {
    const char* name;
    // Plays the steps; gives the reply of the last one and the run id that step named.
    std::function<std::pair<StepReply, std::string>(F&)> play;
    std::string say;
    Mode mode;
    Next next;
    RunIs run;
    std::optional<std::string> outcome; // of the activity; none: no activity
    LogEvent logged;                    // the last event, without "event" and "run"
    bool runGoesOn = false;             // a refusal that leaves the run as it was
};

// An opening names no run, so the second value is empty; such rows use RunIs::fresh, which does
// not compare against it.
std::pair<StepReply, std::string> opening(F& f, ConversationStep s)
{
    return {f.send(s), ""};
}

std::pair<StepReply, std::string> later(F& f, ConversationStep s)
{
    // Copied out first, because the step is moved into send.
    const std::string run = s.run;
    return {f.send(std::move(s)), run};
}

// The entry flag picks between a step that names its bot and one that must find it through the
// entry context.
ConversationStep openingStep(F& f, bool entry, std::int64_t last, std::string prompt = "")
{
    ConversationStep s = entry ? f.entryStep("", 0) : F::plain("", 0);
    s.last = last;
    s.prompt = std::move(prompt);
    return s;
}

TEST(ConversationService, ReplyMatrix)
{
    const Row rows[] = {
        {"opening, plain", [](F& f) { return opening(f, openingStep(f, false, 3, " \t What's up? \n")); },
         "What's up?", Mode::v2, Next::listen, RunIs::fresh, std::nullopt, {{"step", 0}}},
        {"opening, plain, last 0", [](F& f) { return opening(f, openingStep(f, false, 0, "Hi")); },
         "Hi", Mode::v2, Next::end, RunIs::fresh, std::nullopt, {{"step", 0}}},
        {"opening, one bot, pinned",
         [](F& f) {
             // The blank alias is passed over and "Al" is spoken in place of the name. With a
             // single bot there is nothing to choose, so the opening pins it and goes straight to
             // the question.
             f.bots = {choice("Alpha", {" ", "Al"})};
             return opening(f, openingStep(f, true, 3));
         },
         "Al. What would you like to ask?", Mode::v2, Next::listen, RunIs::fresh, "chosen", {{"step", 0}}},
        {"opening, one bot, pin refused",
         [](F& f) {
             f.bots = {choice("Alpha")};
             // Holds the lower-case key, not the name, since fakePin looks up the key. The only
             // bot is then refused, and the reply is the same text as for having no bot.
             f.refusedPins = {"alpha"};
             return opening(f, openingStep(f, true, 3));
         },
         notConfigured, Mode::v1, Next::end, RunIs::fresh, "revoked", {{"step", 0}}},
        {"opening, two bots",
         [](F& f) {
             f.bots = {choice("Alpha"), choice("Beta")};
             // With two steps allowed, the opening listens for the choice. No outcome is expected,
             // because nothing has been chosen yet.
             return opening(f, openingStep(f, true, 2));
         },
         "Which bot? 1 Alpha, 2 Beta.", Mode::v2, Next::listen, RunIs::fresh, std::nullopt, {{"step", 0}}},
        {"opening, three bots, last 1",
         [](F& f) {
             f.bots = {choice("Alpha"), choice("Beta"), choice("Gamma")};
             // With last at 1 the opening does not read out the bots but ends at once as no-match.
             return opening(f, openingStep(f, true, 1));
         },
         "I didn't find that bot.", Mode::v1, Next::end, RunIs::fresh, "no-match", {{"step", 0}}},
        {"opening, no bot", [](F& f) { return opening(f, openingStep(f, true, 3)); },
         notConfigured, Mode::v1, Next::end, RunIs::fresh, "not-configured", {{"step", 0}}},
        {"run id with a capital",
         [](F& f) {
             // A valid run exists here, so the refusal comes from the form of the id and not from
             // an empty store. The id has 16 characters, but its last one is a capital; the next
             // row has lower case but only 15. Both replies carry an empty run and are logged as
             // invalid.
             f.openPlain();
             return later(f, F::plain("0123456789abcdeF", 1, "hi"));
         },
         restartText, Mode::v1, Next::end, RunIs::empty, "restart", {{"step", 1}, {"outcome", "unknown"}}},
        {"run id of 15 digits", [](F& f) { return later(f, F::plain("0123456789abcde", 1, "hi")); },
         restartText, Mode::v1, Next::end, RunIs::empty, "restart", {{"step", 1}, {"outcome", "unknown"}}},
        {"no step number", [](F& f) { return later(f, F::plain(f.openPlain(), -1, "hi")); },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", -1}, {"outcome", "unknown"}}, true},
        {"grant withdrawn",
         [](F& f) {
             const std::string run = f.openPlain();
             // Withdrawn after the opening, so the run exists and it is the step that is refused.
             // The refusal also ends the run.
             f.grant = false;
             return later(f, F::plain(run, 1, "hi"));
         },
         notConfigured, Mode::v1, Next::end, RunIs::step, "revoked", {{"step", 1}, {"outcome", "revoked"}}},
        {"another bot",
         [](F& f) {
             ConversationStep s = F::plain(f.openPlain(), 1, "hi");
             // The token still matches, so the run is found, but its bot does not. This ends the
             // run, unlike a step with a foreign token.
             s.botKey = "ada";
             return later(f, s);
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "other-bot"}}},
        {"another session",
         [](F& f) {
             ConversationStep s = F::plain(f.openPlain(), 1, "hi");
             // The bot key alone is not enough: the same bot with session 78 instead of 77 counts
             // as another bot.
             s.sessionId = "78";
             return later(f, s);
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "other-bot"}}},
        {"an entry run asked with a bot key",
         [](F& f) {
             f.bots = {choice("Alpha"), choice("Beta")};
             // The plain step keeps its bot key "kim", so even with the entry context attached it
             // does not fit a run opened through an entry.
             ConversationStep s = F::plain(f.openEntry(), 1, "alpha");
             s.entry = f.entry();
             return later(f, s);
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "other-bot"}}},
        {"an entry run asked without its entry context",
         [](F& f) {
             f.bots = {choice("Alpha"), choice("Beta")};
             ConversationStep s = F::plain(f.openEntry(), 1, "alpha");
             // Without key and session the step looks like an entry step, but it has no entry
             // context, so it is refused as well.
             s.botKey.reset();
             s.sessionId.reset();
             return later(f, s);
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "other-bot"}}},
        {"changed, and the run ends",
         [](F& f) {
             const std::string run = f.openPlain();
             // Step 1 is first answered for "weather?". The same number with "time?" is then not a
             // retry but a changed step, which gets the restart text and ends the run, so step 2
             // is logged as ended.
             f.send(F::plain(run, 1, "weather?"));
             EXPECT_EQ(f.send(F::plain(run, 1, "time?")).response.say, restartText);
             return later(f, F::plain(run, 2, "anything"));
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 2}, {"outcome", "ended"}}},
        {"step after an opening that did not listen",
         [](F& f) { return later(f, F::plain(f.openPlain(0), 1, "hi")); },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "ended"}}},
        {"expired run",
         [](F& f) {
             const std::string run = f.openPlain();
             // Moves the clock from 1000000 to 1300000, at which point the run is no longer known.
             // The reply still carries the id that the step named.
             f.now += 300000;
             return later(f, F::plain(run, 1, "hi"));
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "unknown"}}},
        {"another token",
         [](F& f) {
             ConversationStep s = F::plain(f.openPlain(), 1, "hi");
             // Answered as if the run were unknown, and the run is left alone: the probe after the
             // row, made with the owner's token, must still find a next step. One token cannot end
             // the run of another this way.
             s.tokenId = "tok2";
             return later(f, s);
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "unknown"}}, true},
        {"silence", [](F& f) { return later(f, F::plain(f.openPlain(), 1, " \n")); },
         "Okay.", Mode::v1, Next::end, RunIs::step, "silence", {{"step", 1}, {"outcome", "empty"}}},
        {"punctuation only", [](F& f) { return later(f, F::plain(f.openPlain(), 1, "!!!")); },
         "Okay.", Mode::v1, Next::end, RunIs::step, "silence", {{"step", 1}, {"outcome", "empty"}}},
        {"end word", [](F& f) { return later(f, F::plain(f.openPlain(), 1, "Thank you!")); },
         "Okay.", Mode::v1, Next::end, RunIs::step, "end-word", {{"step", 1}, {"outcome", "end-word"}}},
        {"end word of another language", [](F& f) { return later(f, F::plain(f.openPlain(), 1, "Danke.")); },
         "Okay.", Mode::v1, Next::end, RunIs::step, "end-word", {{"step", 1}, {"outcome", "end-word"}}},
        {"no bot in the run",
         [](F& f) {
             // This opening has neither a bot nor an entry context. It still yields a run, and the
             // missing bot shows only when step 1 needs someone to ask.
             ConversationStep open = F::plain("", 0);
             open.botKey.reset();
             open.sessionId.reset();
             ConversationStep s = F::plain(f.send(open).response.run, 1, "hi");
             s.botKey.reset();
             s.sessionId.reset();
             return later(f, s);
         },
         restartText, Mode::v1, Next::end, RunIs::step, "restart", {{"step", 1}, {"outcome", "restart"}}},
        {"answered, steps left", [](F& f) { return later(f, F::plain(f.openPlain(), 1, "weather?")); },
         "Sunny.", Mode::v1, Next::listen, RunIs::step, "answered",
         {{"step", 1}, {"turn", 1}, {"outcome", "answered"}, {"next", "listen"}}},
        {"answered at the last step", [](F& f) { return later(f, F::plain(f.openPlain(1), 1, "weather?")); },
         "Sunny.", Mode::v1, Next::end, RunIs::step, "answered",
         {{"step", 1}, {"turn", 1}, {"outcome", "answered"}, {"next", "end"}}},
        {"answered with the bot's end mark",
         [](F& f) {
             // The third argument is the bot's end mark. It ends the run at step 1 although ten
             // steps are allowed, and the log gains bot_end to tell this from running out of
             // steps.
             f.answer = [](const AskRequest&) { return askResult("Bye now.", "answered", true); };
             return later(f, F::plain(f.openPlain(), 1, "nothing more to add?"));
         },
         "Bye now.", Mode::v1, Next::end, RunIs::step, "answered",
         {{"step", 1}, {"turn", 1}, {"outcome", "answered"}, {"next", "end"}, {"bot_end", true}}},
        {"not answered",
         [](F& f) {
             // An outcome other than "answered" is spoken as the bot gave it, but ends the run. It
             // still counts as turn 1 in the log.
             f.answer = [](const AskRequest&) { return askResult("Kim is busy. Please ask again later.", "busy"); };
             return later(f, F::plain(f.openPlain(), 1, "weather?"));
         },
         "Kim is busy. Please ask again later.", Mode::v1, Next::end, RunIs::step, "busy",
         {{"step", 1}, {"turn", 1}, {"outcome", "busy"}, {"next", "end"}}},
        {"question failed",
         [](F& f) {
             // The exception becomes a spoken error. In contrast to the busy row, the log event
             // has no turn and no next field.
             f.askThrows = true;
             return later(f, F::plain(f.openPlain(), 1, "weather?"));
         },
         "Velmora ran into an error. Please try again later.", Mode::v1, Next::end, RunIs::step, "error",
         {{"step", 1}, {"outcome", "error"}}},
    };
    for (const Row& row : rows) {
        // A new fixture per row keeps runs, events and scripted answers from leaking into the next
        // one.
        F f;
        const auto [reply, run] = row.play(f);
        const LoopResponse& r = reply.response;
        EXPECT_EQ(r.say, row.say) << row.name;
        EXPECT_EQ(r.ask, more) << row.name;
        EXPECT_EQ(r.mode, row.mode) << row.name;
        EXPECT_EQ(r.next, row.next) << row.name;
        switch (row.run) {
        case RunIs::fresh:
            // A new id cannot be known beforehand, so only its form is checked.
            EXPECT_TRUE(RunStoreBase::isRunId(r.run)) << row.name;
            break;
        case RunIs::empty:
            EXPECT_EQ(r.run, "") << row.name;
            break;
        case RunIs::step:
            EXPECT_EQ(r.run, run) << row.name;
            break;
        }
        // Both sides are optionals, so a missing activity matches a row without an outcome, and an
        // unexpected activity fails.
        EXPECT_EQ(reply.activity ? std::optional(reply.activity->outcome) : std::nullopt, row.outcome) << row.name;
        ASSERT_FALSE(f.events.empty()) << row.name;
        // A copy, because the two common fields are taken out before the rest is compared.
        LogEvent last = f.events.back();
        EXPECT_EQ(last.at("event"), LogField("conversation")) << row.name;
        // The log keeps the first six characters of a run id, not the whole id, and the word
        // "invalid" when the reply has none.
        const std::string runField = row.run == RunIs::empty ? "invalid" : r.run.substr(0, 6);
        EXPECT_EQ(last.at("run"), LogField(runField)) << row.name;
        last.erase("event");
        last.erase("run");
        // Compares the whole remaining event, so an extra field fails the row just as a missing or
        // wrong one does.
        EXPECT_EQ(last, row.logged) << row.name;
        // A reply that does not listen has ended its run (unless it refused a step that was not the
        // run's): no step number is the next one any more.
        if (row.run != RunIs::empty) {
            bool takesNext = false;
            // The probe tries the step numbers 0 to 10, as the number the run expects next differs
            // between rows: 1 after an opening, 2 after an answered first step.
            for (std::int64_t k = 0; k <= Conversation::steps; ++k)
                takesNext |= f.service->runs().check(r.run, "tok", k, "").kind == StepCheckKind::next;
            EXPECT_EQ(takesNext, r.next == Next::listen || row.runGoesOn) << row.name;
        }
    }
}

// One turn in full: what the bot is asked, what the activity records, what the log keeps (no texts).
TEST(ConversationService, ATurnAsksOnceAndRecordsIt)
{
    F f;
    const std::string run = f.openPlain();
    // The spaces around the question are there to show that the bot and the activity get the text
    // as it was sent, not a trimmed form.
    ConversationStep s = F::plain(run, 1, "  What's the weather?  ");
    // Differs from the run's English on purpose: the question to the bot keeps the run's language,
    // while the follow-up text uses the step's.
    s.lang = ReplyLang::de;
    s.signal = std::make_shared<CancelSignal>();
    const StepReply reply = f.send(s);

    ASSERT_EQ(f.asked.size(), 1u);
    const AskRequest& q = f.asked[0];
    EXPECT_EQ(q.botKey, "kim");
    EXPECT_EQ(q.sessionId, "77");
    EXPECT_EQ(q.text, "  What's the weather?  ");
    EXPECT_EQ(q.lang, ReplyLang::en); // the run's language, fixed at the opening
    EXPECT_FALSE(q.test);
    EXPECT_EQ(q.turn, 1);
    EXPECT_EQ(q.waitIdleMs, 0);
    EXPECT_EQ(q.signal, s.signal);
    EXPECT_EQ(q.redact, std::vector<std::string>{"secret-token"});
    // The check can be called after the turn and reads the grant afresh, so the same function
    // gives true here and false once the grant is withdrawn.
    EXPECT_TRUE(runBlocking(f.ctx, q.stillGranted()));
    f.grant = false;
    EXPECT_FALSE(runBlocking(f.ctx, q.stillGranted()));

    EXPECT_EQ(reply.response.ask, "Sonst noch etwas?"); // the step's own language
    // Compares the full activity: outcome, turn number, bot, the text as sent and the bot's
    // result.
    EXPECT_EQ(reply.activity, (StepActivity{"answered", 1, "kim", std::nullopt, s.text, askResult("Sunny.")}));
    for (const auto& e : f.events) {
        // Fields that hold no string go through as npos and pass; string fields must not contain
        // "weather", which occurs in the question.
        for (const auto& [key, value] : e)
            EXPECT_EQ(std::get_if<std::string>(&value.value()) ? std::get<std::string>(value.value()).find("weather")
                                                                : std::string::npos,
                      std::string::npos)
                << key;
    }
    EXPECT_EQ(f.state(run).turns, 1);
    EXPECT_TRUE(f.state(run).answered);
}

// The follow-up wait is clamped to 0..10000 and given only after an answered turn.
TEST(ConversationService, FollowupWaitOnlyAfterAnAnsweredTurn)
{
    F f;
    // Above the limit, so the second request must carry 10000. The first carries 0 because no turn
    // has been answered before it.
    f.followup = 20000;
    const std::string run = f.openPlain();
    f.send(F::plain(run, 1, "one"));
    // Changed between the turns. The second request is built before its own answer is known, so
    // this outcome does not affect the wait it carries.
    f.answer = [](const AskRequest&) { return askResult("Still thinking.", "no-reply:deadline"); };
    f.send(F::plain(run, 2, "two"));

    F g;
    // Below the range: even after an answered turn, -5 becomes a wait of 0.
    g.followup = -5;
    const std::string run2 = g.openPlain();
    g.send(F::plain(run2, 1, "one"));
    g.send(F::plain(run2, 2, "two"));

    ASSERT_EQ(f.asked.size(), 2u);
    EXPECT_EQ(f.asked[0].waitIdleMs, 0);
    EXPECT_EQ(f.asked[1].waitIdleMs, 10000);
    EXPECT_EQ(f.asked[1].turn, 2);
    ASSERT_EQ(g.asked.size(), 2u);
    EXPECT_EQ(g.asked[1].waitIdleMs, 0);
}

// A retry of a step while the bot answers waits for the same answer; the bot is asked once and the
// retry is recorded only in the log.
TEST(ConversationService, RetryHearsTheReplyOfTheFirstDelivery)
{
    F f;
    const std::string run = f.openPlain();
    f.askGate = std::make_shared<CancelSignal>();
    // The three steps are spawned before the loop is driven, so the retry and the early step
    // arrive while the first delivery is still waiting for the bot.
    auto first = test::spawn(f.ctx, f.service->step(F::plain(run, 1, "weather?")));
    auto retry = test::spawn(f.ctx, f.service->step(F::plain(run, 1, "weather?")));
    auto early = test::spawn(f.ctx, f.service->step(F::plain(run, 2, "and tomorrow?")));
    // Runs what can run now. The first delivery and the retry stay parked, while the early step
    // needs no answer and finishes.
    test::drain(f.ctx);
    EXPECT_FALSE(first->done);
    EXPECT_FALSE(retry->done);
    ASSERT_TRUE(early->done);
    EXPECT_EQ(early->value->response.say, restartText);
    EXPECT_EQ(f.events.back().at("outcome"), LogField("early"));

    f.askGate->cancel();
    ASSERT_TRUE(test::runUntil(f.ctx, [&] { return first->done && retry->done; }));
    EXPECT_EQ(f.asked.size(), 1u);
    // The responses are equal, but only the first delivery carries an activity, so the turn is not
    // recorded twice.
    EXPECT_EQ(first->value->response, retry->value->response);
    EXPECT_EQ(first->value->response.say, "Sunny.");
    EXPECT_TRUE(first->value->activity);
    EXPECT_FALSE(retry->value->activity);
    int repeats = 0;
    // Adds one per event with a "repeat" field. The count is taken before the later retry, which
    // would otherwise add to it.
    for (const auto& e : f.events)
        repeats += e.contains("repeat");
    EXPECT_EQ(repeats, 1);

    // After the answer: the stored reply at once, and the run goes on.
    EXPECT_EQ(f.send(F::plain(run, 1, "weather?")).response.say, "Sunny.");
    // The early step 2 was refused without ending the run, so the same number is accepted now that
    // step 1 is done. The gate is still set but already cancelled, so it no longer holds this ask.
    EXPECT_EQ(f.send(F::plain(run, 2, "and tomorrow?")).response.say, "Sunny.");
    EXPECT_EQ(f.asked.size(), 2u);
}

// Withdrawn while the bot answers: the answer is not spoken; the retry of the step is refused too.
TEST(ConversationService, GrantWithdrawnWhileTheBotAnswers)
{
    F f;
    const std::string run = f.openPlain();
    f.askGate = std::make_shared<CancelSignal>();
    auto reply = test::spawn(f.ctx, f.service->step(F::plain(run, 1, "weather?")));
    test::drain(f.ctx);
    // The order matters: the ask is already at the gate, the grant goes, and then the answer is
    // released. The refusal must therefore come from a check made after the answer.
    f.grant = false;
    f.askGate->cancel();
    ASSERT_TRUE(test::runUntil(f.ctx, [&] { return reply->done; }));
    EXPECT_EQ(reply->value->response.say, notConfigured);
    // The turn keeps its number and bot, but neither the question nor the answer is recorded.
    EXPECT_EQ(reply->value->activity, (StepActivity{"revoked", 1, "kim", std::nullopt, std::nullopt, std::nullopt}));
    // The work's event, then the revocation.
    ASSERT_GE(f.events.size(), 2u);
    EXPECT_EQ(f.events[f.events.size() - 2].at("outcome"), LogField("answered"));
    EXPECT_EQ(f.events.back().at("outcome"), LogField("revoked"));

    // The answer exists by now, yet the retry does not hear it, and the count below shows that the
    // bot is not asked again.
    const StepReply again = f.send(F::plain(run, 1, "weather?"));
    EXPECT_EQ(again.response.say, notConfigured);
    EXPECT_EQ(again.activity->outcome, "revoked");
    EXPECT_EQ(f.asked.size(), 1u);
}

// A token that loses its grant is heard by no bot: not before the claim, not after a retry waited
// for the first delivery, and the ask's own check asks about the run's bot and session.
TEST(ConversationService, GrantGuardsEveryStage)
{
    // The play function returns the reply under test. The expected count of asks tells a refusal
    // before the bot was asked (0) from one after it (1).
    struct Case {
        const char* name;
        std::function<StepReply(F&)> play;
        std::string say;
        std::size_t asked;
        BotGrant grant; // every check names it
    };
    const Case cases[] = {
        {"withdrawn before the step",
         [](F& f) {
             const std::string run = f.openPlain();
             f.grant = false;
             return f.send(F::plain(run, 1, "weather?"));
         },
         notConfigured, 0, {"kim", "77"}},
        {"withdrawn while a retry waits",
         [](F& f) {
             const std::string run = f.openPlain();
             f.askGate = std::make_shared<CancelSignal>();
             auto first = test::spawn(f.ctx, f.service->step(F::plain(run, 1, "weather?")));
             auto retry = test::spawn(f.ctx, f.service->step(F::plain(run, 1, "weather?")));
             test::drain(f.ctx);
             f.grant = false;
             f.askGate->cancel();
             EXPECT_TRUE(test::runUntil(f.ctx, [&] { return first->done && retry->done; }));
             // The retry's reply is the one checked: it waited for the first delivery and must
             // still be refused, although the answer was given.
             return *retry->value;
         },
         notConfigured, 1, {"kim", "77"}},
        {"the ask's check, plain run",
         [](F& f) {
             StepReply r = f.send(F::plain(f.openPlain(), 1, "weather?"));
             f.grant = false;
             // Calls the check held by the recorded request, so the grant it names joins
             // grantsChecked and is compared below.
             EXPECT_FALSE(runBlocking(f.ctx, f.asked.at(0).stillGranted()));
             return r;
         },
         "Sunny.", 1, {"kim", "77"}},
        {"the ask's check, entry run",
         [](F& f) {
             // A single bot is pinned at the opening, so the checks must name "alpha" and
             // "s-alpha", although the entry step itself names no bot.
             f.bots = {choice("Alpha")};
             StepReply r = f.send(f.entryStep(f.openEntry(), 1, "weather?"));
             f.grant = false;
             EXPECT_FALSE(runBlocking(f.ctx, f.asked.at(0).stillGranted()));
             return r;
         },
         "Sunny.", 1, {"alpha", "s-alpha"}},
    };
    for (const Case& c : cases) {
        F f;
        const StepReply reply = c.play(f);
        EXPECT_EQ(reply.response.say, c.say) << c.name;
        EXPECT_EQ(f.asked.size(), c.asked) << c.name;
        // Without this, the loop below would pass when no check was made.
        EXPECT_FALSE(f.grantsChecked.empty()) << c.name;
        for (const BotGrant& g : f.grantsChecked)
            EXPECT_EQ(g, c.grant) << c.name;
    }
}

// The step's work holds what it needs: the service may go while the bot answers.
TEST(ConversationService, DroppedWhileTheBotAnswers)
{
    F f;
    const std::string run = f.openPlain();
    f.askGate = std::make_shared<CancelSignal>();
    auto reply = test::spawn(f.ctx, f.service->step(F::plain(run, 1, "weather?")));
    // The step has to reach the gate before the service is dropped; otherwise the test would not
    // cover a step that is already waiting for the bot.
    test::drain(f.ctx);
    f.service.reset();
    f.askGate->cancel();
    ASSERT_TRUE(test::runUntil(f.ctx, [&] { return reply->done; }));
    EXPECT_EQ(reply->value->response.say, "Sunny.");
}

// Sends step 0 with the id of an existing run: the id and text are not taken as a step of that
// run, which keeps its one turn, and a second run appears in the store.
TEST(ConversationService, StepZeroAlwaysOpensANewRun)
{
    F f;
    const std::string run = f.openPlain();
    f.send(F::plain(run, 1, "weather?"));
    const StepReply again = f.send(F::plain(run, 0, "ignored"));
    EXPECT_NE(again.response.run, run);
    EXPECT_EQ(f.state(run).turns, 1);
    EXPECT_EQ(f.service->runs().size(), 2u);
}

// Shows that the limit counts UTF-16 units and does not split a character. An emoji takes two
// units: after 199 letters it would reach 201 and is dropped whole, after 198 it ends exactly at
// 200 and stays. The two-byte é is one unit, so 199 letters and é also fit.
TEST(ConversationService, OpeningPromptIsCutTo200Utf16Units)
{
    const std::string emoji = "\U0001F600"; // two UTF-16 units
    struct Case {
        std::string prompt;
        std::string want;
    };
    const Case cases[] = {
        {std::string(250, 'a'), std::string(200, 'a')},
        {std::string(199, 'a') + emoji + "b", std::string(199, 'a')},
        {std::string(198, 'a') + emoji + "b", std::string(198, 'a') + emoji},
        {std::string(199, 'a') + "\xC3\xA9" + "b", std::string(199, 'a') + "\xC3\xA9"},
        {"  \xEF\xBB\xBF", ""},
        {emoji, emoji},
    };
    for (const Case& c : cases) {
        F f;
        ConversationStep s = F::plain("", 0);
        s.prompt = c.prompt;
        EXPECT_EQ(f.send(s).response.say, c.want) << c.prompt.size();
    }
}

// Faulty injected functions: nothing escapes a step.
TEST(ConversationService, FailingCallbacksBecomeReplies)
{
    F f;
    ConversationService::Options o;
    // Not a coroutine, as it has no co_await or co_return, so it throws at the call itself. The
    // fixture's askThrows covers the other way, a throw while the coroutine runs.
    o.ask = [](AskRequest) -> asio::awaitable<AskResult> { throw std::runtime_error("no"); };
    o.stillGranted = [](std::string, BotGrant) -> asio::awaitable<bool> { throw std::runtime_error("no"); };
    auto service = ConversationService::create(f.ctx.get_executor(), o);
    ConversationStep open = F::plain("", 0);
    const std::string run = runBlocking(f.ctx, service->step(open)).response.run;
    const StepReply reply = runBlocking(f.ctx, service->step(F::plain(run, 1, "hi")));
    EXPECT_EQ(reply.response.say, notConfigured); // a grant check that fails counts as withdrawn

    ConversationStep entry = f.entryStep("", 0);
    // Replaces only the listing. Its failure is treated like an empty list of bots.
    entry.entry->choices = []() -> asio::awaitable<std::vector<EntryChoice>> { throw std::runtime_error("no"); };
    EXPECT_EQ(runBlocking(f.ctx, service->step(entry)).activity->outcome, "not-configured");
}

TEST(ConversationService, EntryOpeningOffersNineBotsAtMost)
{
    F f;
    for (const char* name : {"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8", "I9", "J10", "K11", "L12"})
        f.bots.push_back(choice(name));
    const std::string run = f.openEntry();
    // Kept in a variable because phase points into it.
    const auto st = f.state(run);
    const auto* phase = std::get_if<Choosing>(&st.phase);
    ASSERT_TRUE(phase);
    EXPECT_EQ(phase->snapshot.size(), 9u);
    EXPECT_TRUE(st.entry);
    EXPECT_EQ(st.prompt, "What would you like to ask?");
    // The twelfth bot is in the fixture's list but not among the nine in the run's snapshot, so
    // naming it finds nothing.
    EXPECT_EQ(f.send(f.entryStep(run, 1, "L12")).activity->outcome, "no-match");
}

} // namespace
} // namespace velmora
