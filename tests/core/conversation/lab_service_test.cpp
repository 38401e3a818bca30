/*
 * Drives the lab service through whole runs on a real event loop, with a temporary state file, a
 * clock moved by hand and waits shrunk by a factor. A test writes a scenario to the file, opens a
 * run with step 0, and sends later steps with the run id from that reply. The replies are compared
 * along with the log entries, which show how a step was judged: answered, repeated, early, ended
 * or unknown. The last tests cancel a wait, stretch it beyond range, and drop the service or its
 * loop while a step still waits.
 */
#include "core/conversation/lab_service.hpp"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "support/loop_driver.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;

// The order of the members matters. The service is built from the directory and the loop and its
// callbacks use the clock and the event list, so it is declared last and destroyed first. The
// callbacks hold a pointer to this fixture, which must therefore stay where it was built.
struct LabFixture {
    test::TempDir dir;
    asio::io_context ctx;
    // Milliseconds, moved by the tests alone. Gaps and give-up times in the log come from this
    // clock, while the waits run on real timers.
    double now = 1'000'000;
    std::vector<LogEvent> events;
    std::shared_ptr<LabService> lab;

    // Real seconds per scripted second. At the default 0.001 a wait of 8 s takes 8 ms, while
    // spoken texts and logged delays keep the full figure.
    explicit LabFixture(double delayUnit = 0.001)
        : lab(LabService::create(
              ctx.get_executor(), dir / "lab.json", [this](LogEvent e) { events.push_back(std::move(e)); },
              [this] { return now; }, delayUnit))
    {
    }

    // Replaces the state file, which takes effect at the next opening. The version decides whether
    // the turn through the wait times goes on or starts over.
    void scenario(LabScenario s, std::optional<std::vector<std::int64_t>> delays = std::nullopt, double version = 1)
    {
        Lab::writeState(dir / "lab.json", s, delays, version);
    }

    // Static, so that tables of cases can build steps without a fixture. The fixed token ties them
    // to the runs opened here; a test for a foreign token overwrites it.
    static LabStep step(std::string run, std::int64_t n, std::string text = "", ReplyLang lang = ReplyLang::en)
    {
        LabStep s;
        s.run = std::move(run);
        s.step = n;
        s.text = std::move(text);
        s.tokenId = "tok";
        s.lang = lang;
        return s;
    }

    LoopResponse handle(LabStep s) { return runBlocking(ctx, lab->handle(std::move(s))); }

    // `last` is the highest step number allowed. Zero makes the opening itself the final reply.
    LoopResponse open(std::int64_t last = 10, ReplyLang lang = ReplyLang::en)
    {
        LabStep s = step("", 0, "", lang);
        s.last = last;
        return handle(s);
    }

    // An E7 run opened and its first step sent with a signal the test can fire: the step now waits.
    struct Waiting {
        LoopResponse opening;
        LabStep step;
        std::shared_ptr<test::Spawned<LoopResponse>> reply;
    };
    // The default makes a new signal per call. A test passes its own when the signal has to
    // outlive the fixture.
    Waiting waitOnE7(std::shared_ptr<CancelSignal> signal = std::make_shared<CancelSignal>())
    {
        scenario(LabScenario::e7);
        Waiting w{open(), {}, {}};
        w.step = step(w.opening.run, 1, "anything");
        w.step.signal = std::move(signal);
        // Passes a copy, so the caller still has the step and its signal to cancel with.
        w.reply = test::spawn(ctx, lab->handle(w.step));
        // Runs what is ready now, which takes the step as far as its wait. Without this the test
        // could cancel before the wait had begun.
        test::drain(ctx);
        return w;
    }
};

// The English refusal for a step that can't be placed. It ends the caller's loop, and the run id
// is given back, or an empty one if the id was malformed.
LoopResponse restartReply(std::string run)
{
    return {std::string(Lab::en().restart), "Go ahead.", Mode::v1, Next::end, std::move(run)};
}

TEST(LabService, WholeRunOfE1)
{
    LabFixture f;
    f.scenario(LabScenario::e1);
    const LoopResponse opening = f.open();
    EXPECT_EQ(opening, (LoopResponse{Lab::en().e1[0], "Go ahead.", Mode::v1, Next::listen, opening.run}));
    // Asserted because the id is cut to six characters for the log comparison below.
    ASSERT_TRUE(LabService::Runs::isRunId(opening.run));

    // The fraction is dropped, not rounded: 4321.9 ms is logged as 4321.
    f.now += 4321.9;
    // Blanks are trimmed before counting, so two spaces give a received length of 0 and the match
    // "empty".
    EXPECT_EQ(f.handle(f.step(opening.run, 1, "  ")),
              (LoopResponse{Lab::en().e1[1], "Go ahead.", Mode::v1, Next::end, opening.run}));
    // The run closed at step 1, so a further step is refused, though its number would be next in
    // line.
    EXPECT_EQ(f.handle(f.step(opening.run, 2, "hello")), restartReply(opening.run));

    const std::string run6 = opening.run.substr(0, 6);
    ASSERT_EQ(f.events.size(), 3u);
    EXPECT_EQ(f.events[0], (LogEvent{{"event", "lab"}, {"scenario", "E1"}, {"run", run6}, {"step", 0}}));
    EXPECT_EQ(f.events[1], (LogEvent{{"event", "lab"},
                                     {"scenario", "E1"},
                                     {"run", run6},
                                     {"step", 1},
                                     {"mode", "v1"},
                                     {"recv_len", 0},
                                     {"match", "empty"},
                                     {"gap_ms", 4321}}));
    EXPECT_EQ(f.events[2], (LogEvent{{"event", "lab"}, {"run", run6}, {"step", 2}, {"unknown", "ended"}}));
}

// Openings take the wait times in turn, whatever the scenario; a new file version starts over.
TEST(LabService, WaitTimesInTurn)
{
    LabFixture f;
    f.scenario(LabScenario::e7);
    // Opens a new run per call, because a wait time is handed out at the opening. Step 1 then
    // tells which one it was.
    auto waited = [&] {
        const LoopResponse opening = f.open();
        const LoopResponse reply = f.handle(f.step(opening.run, 1, "anything"));
        EXPECT_EQ(reply.next, Next::end);
        return reply.say;
    };
    // Six wait times, then the first again: the seventh opening is back at 8.
    for (int seconds : {8, 12, 16, 20, 25, 30, 8})
        EXPECT_EQ(waited(), "Waited " + std::to_string(seconds) + " seconds.");
    // The log gives the scripted 8000 ms, not the 8 ms really waited.
    EXPECT_EQ(f.events.back().at("delay_ms"), LogField(8000));
    EXPECT_EQ(f.events.back().at("match"), LogField("n/a"));
    EXPECT_FALSE(f.events.back().contains("client_gave_up_ms"));

    f.scenario(LabScenario::e1, std::nullopt, 1); // same version: the turn goes on
    // Takes the 12 out of turn although E1 doesn't use it, so the E7 run after it gets 16.
    f.open();
    f.scenario(LabScenario::e7, std::nullopt, 1);
    EXPECT_EQ(waited(), "Waited 16 seconds.");
    f.scenario(LabScenario::e7, std::nullopt, 2); // new version: from the start
    EXPECT_EQ(waited(), "Waited 8 seconds.");
    f.scenario(LabScenario::e7, std::vector<std::int64_t>{}, 3);
    // An empty list is replaced by 8 seconds for every opening, shown by two in a row.
    EXPECT_EQ(waited(), "Waited 8 seconds.");
    EXPECT_EQ(waited(), "Waited 8 seconds.");
}

TEST(LabService, LastStepOfTheShortcutEndsTheRun)
{
    LabFixture f;
    f.scenario(LabScenario::e1b);
    // The script of E1b has more replies than this run may use. The limit wins: step 1 ends the
    // run early.
    const LoopResponse opening = f.open(1);
    EXPECT_EQ(opening.next, Next::listen);
    EXPECT_EQ(f.handle(f.step(opening.run, 1, "Okay!")).next, Next::end);
    EXPECT_EQ(f.events.back().at("match"), LogField("full"));

    // The opening already says end. The run is still remembered as ended, so step 1 is logged as
    // "ended" and not as unknown.
    const LoopResponse closed = f.open(0);
    EXPECT_EQ(closed, (LoopResponse{Lab::en().e1b[0], "Go ahead.", Mode::v1, Next::end, closed.run}));
    EXPECT_EQ(f.handle(f.step(closed.run, 1, "okay")), restartReply(closed.run));
    EXPECT_EQ(f.events.back().at("unknown"), LogField("ended"));
}

TEST(LabService, StepsThatBelongToNoRun)
{
    LabFixture f;
    const LoopResponse opening = f.open();
    struct Case {
        const char* name;
        LabStep step;
        LoopResponse want;
        LogEvent event;
    };
    // Right run and right number, but sent with a different token. It gets the same reply and the
    // same kind of log entry as a run that doesn't exist.
    LabStep otherToken = LabFixture::step(opening.run, 1);
    otherToken.tokenId = "intruder";
    const std::string run6 = opening.run.substr(0, 6);
    // An id of the wrong form is neither echoed nor logged: the reply carries an empty run and the
    // log says "invalid". A well-formed id is echoed and logged by its first six characters, even
    // if no such run exists.
    const Case cases[] = {
        {"empty run id", LabFixture::step("", 1), restartReply(""),
         {{"event", "lab"}, {"run", "invalid"}, {"step", 1}, {"unknown", true}}},
        {"capitals", LabFixture::step("0123456789ABCDEF", 1), restartReply(""),
         {{"event", "lab"}, {"run", "invalid"}, {"step", 1}, {"unknown", true}}},
        {"no step number", LabFixture::step(opening.run, -1), restartReply(opening.run),
         {{"event", "lab"}, {"run", run6}, {"step", -1}, {"unknown", "unknown"}}},
        {"skips ahead", LabFixture::step(opening.run, 2), restartReply(opening.run),
         {{"event", "lab"}, {"run", run6}, {"step", 2}, {"unknown", "unknown"}}},
        {"another token", otherToken, restartReply(opening.run),
         {{"event", "lab"}, {"run", run6}, {"step", 1}, {"unknown", "unknown"}}},
        {"Chinese step of a gone run", LabFixture::step("0123456789abcdef", 3, "", ReplyLang::zhCN),
         {Lab::zh().restart, "请说。", Mode::v1, Next::end, "0123456789abcdef"},
         {{"event", "lab"}, {"run", "012345"}, {"step", 3}, {"unknown", "unknown"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.handle(c.step), c.want) << c.name;
        EXPECT_EQ(f.events.back(), c.event) << c.name;
    }
}

// A later step in another language hears its prompt (and a refusal) in its own language, while the
// script stays the one made at the opening.
TEST(LabService, LanguageOfEachStep)
{
    LabFixture f;
    f.scenario(LabScenario::e2);
    const LoopResponse opening = f.open();
    const LoopResponse reply = f.handle(f.step(opening.run, 1, "tomorrow I want to walk", ReplyLang::zhCN));
    // The answer comes from the script fixed at the opening and stays English; the prompt is
    // chosen per step and turns Chinese.
    EXPECT_EQ(reply.say, Lab::en().e2[1]);
    EXPECT_EQ(reply.ask, "请说。");
    EXPECT_EQ(f.events.back().at("match"), LogField("other"));
    EXPECT_EQ(f.events.back().at("recv_len"), LogField(23));
}

// Two deliveries of one step during its wait share one reply; the next step meanwhile is early.
TEST(LabService, RetryDuringTheWaitGetsTheSameReply)
{
    LabFixture f(0.01); // E5 waits 80 ms
    f.scenario(LabScenario::e5);
    const LoopResponse opening = f.open();
    f.events.clear();

    // The order of these three matters. The first starts the wait, the second finds step 1 in
    // progress and joins it, and the third asks for step 2 before step 1 has its answer.
    auto first = test::spawn(f.ctx, f.lab->handle(f.step(opening.run, 1, "hi")));
    auto second = test::spawn(f.ctx, f.lab->handle(f.step(opening.run, 1, "hi")));
    auto early = test::spawn(f.ctx, f.lab->handle(f.step(opening.run, 2, "too soon")));
    ASSERT_TRUE(test::runUntil(f.ctx, [&] { return first->done && second->done && early->done; }));

    const LoopResponse want{Lab::en().e5Answer(1), "Go ahead.", Mode::v1, Next::listen, opening.run};
    EXPECT_EQ(first->value, want);
    EXPECT_EQ(second->value, want);
    EXPECT_EQ(early->value, restartReply(opening.run));
    // Sorts the log entries by their marks: one delivery is judged, one is a repeat, one is early.
    // Two entries with a match would mean the step had run twice.
    int answered = 0, repeats = 0, earlies = 0;
    for (const auto& e : f.events) {
        answered += e.contains("match");
        repeats += e.contains("repeat");
        earlies += e.contains("unknown") && e.at("unknown") == LogField("early");
    }
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(repeats, 1);
    EXPECT_EQ(earlies, 1);
    // The early refusal did no harm to the run: once step 1 is answered, step 2 is accepted.
    EXPECT_EQ(f.handle(f.step(opening.run, 2, "now")).say, Lab::en().e5Answer(2));
}

// A caller that hangs up ends the wait at once; the reply is still made and kept for a retry.
TEST(LabService, CallerGivingUpEndsTheWait)
{
    LabFixture f(1.0); // E7 would wait 8 s
    const auto [opening, s, reply] = f.waitOnE7();
    EXPECT_FALSE(reply->done);
    // Must come before the cancel, since the give-up time is read from this clock: 250 ms after
    // the wait began.
    f.now += 250;
    s.signal->cancel();
    ASSERT_TRUE(test::runUntil(f.ctx, [&] { return reply->done; }, 5000));
    EXPECT_EQ(reply->value->say, "Waited 8 seconds.");
    EXPECT_EQ(f.events.back().at("delay_ms"), LogField(8000));
    EXPECT_EQ(f.events.back().at("client_gave_up_ms"), LogField(250));

    LabStep retry = f.step(opening.run, 1, "anything");
    // The reply made after the hang-up was stored, so the retry gets it without a second wait.
    EXPECT_EQ(f.handle(retry), *reply->value);
}

// A wait scaled beyond any timer's range is clamped, not overflowed: it still ends on a hang-up.
TEST(LabService, HugeTimeUnitIsClamped)
{
    // Eight seconds times 1e300 is finite but fits no timer, and infinity stays infinite. Both
    // must still be waiting when the signal comes. With -1 the wait is negative and ends by
    // itself.
    for (double unit : {1e300, std::numeric_limits<double>::infinity(), -1.0}) {
        LabFixture f(unit);
        const auto [opening, s, reply] = f.waitOnE7();
        if (unit > 0) {
            EXPECT_FALSE(reply->done) << unit;
            s.signal->cancel();
        }
        ASSERT_TRUE(test::runUntil(f.ctx, [&] { return reply->done; }, 5000)) << unit;
        EXPECT_EQ(reply->value->say, "Waited 8 seconds.");
    }
}

// The service may go while a step still waits: the work holds what it needs.
TEST(LabService, DroppedWhileAStepWaits)
{
    // Signal and reply are declared outside the block because they are used after the fixture, or
    // its service, has gone.
    auto signal = std::make_shared<CancelSignal>();
    std::shared_ptr<test::Spawned<LoopResponse>> reply;
    {
        LabFixture f(1.0);
        reply = f.waitOnE7(signal).reply;
        // The fixture no longer holds the service, yet the waiting step must still react to the
        // signal and finish its reply.
        f.lab.reset();
        signal->cancel();
        ASSERT_TRUE(test::runUntil(f.ctx, [&] { return reply->done; }, 5000));
        EXPECT_EQ(reply->value->say, "Waited 8 seconds.");

        // And the loop may go with a step still waiting.
        f.lab = LabService::create(
            f.ctx.get_executor(), f.dir / "lab.json", [](LogEvent) {}, [] { return 0.0; }, 1.0);
        // The state file still says E7, so step 1 of this run faces a full eight-second wait, too.
        const LoopResponse again = runBlocking(f.ctx, f.lab->handle(f.step("", 0)));
        reply = test::spawn(f.ctx, f.lab->handle(f.step(again.run, 1, "x")));
        test::drain(f.ctx);
        f.lab.reset();
    }
    // The loop was destroyed with the step suspended. Its reply object must still be readable, and
    // no result may have been put into it.
    EXPECT_FALSE(reply->done);
}

} // namespace
} // namespace velmora
