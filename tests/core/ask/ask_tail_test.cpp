/*
 * Checks what a question leaves running after its answer: the queue of cursor writes and the trace
 * that watches the bot's turn. persistCursor() queues a write, which is skipped if the bot has
 * changed session, and flush() waits for the queue. A trace polls the session at an interval up to
 * a limit and logs one event saying how it ended; a new question or stop() ends it early. Results
 * are read from the state file, from a writer put in the store's place, and from the log.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <asio/steady_timer.hpp>

#include "ask_fixture.hpp"
#include "core/bot/bdk_error.hpp"
#include "core/store/bot.hpp"

namespace velmora {
namespace {

using test::AskFixture;
using test::num;
using test::SimBdk;
using test::str;

// Matches the fixture's default bot. The session matters: a write whose session differs from the
// configured one is skipped.
Bot kim()
{
    return Bot { "kim", "Kim", "77", true, StyleHint::standard(), {} };
}

// Writes run one after another in the order queued; flush waits for the last one queued.
TEST(CursorWrites, QueueInOrderAndFlushWaits)
{
    AskFixture f;
    std::vector<std::string> order;
    // Takes the place of the write to the state store. It can be set before make(), which leaves
    // this option alone.
    f.options.writeCursor = [&](std::string key, std::string cursor, std::string, std::string sessionId)
        -> asio::awaitable<void> {
        order.push_back("start " + cursor);
        // If the writes ran side by side, the second with its 5 ms would end before the first, and
        // the recorded order would show it.
        co_await Pause::forMs(cursor == "1" ? 60 : 5); // the first is the slow one
        order.push_back("end " + cursor + " " + key + " " + sessionId);
    };
    f.make();
    bool flushed = false;
    auto go = [&]() -> asio::awaitable<void> {
        f.service->persistCursor(kim(), { "1", "1" });
        f.service->persistCursor(kim(), { "2", "2" });
        co_await f.service->flush();
        flushed = true;
        // Checked right after flush() returns; once runBlocking() is done, the writes would have
        // ended even without the wait.
        EXPECT_EQ(order.size(), 4u);
    };
    runBlocking(f.ctx, go());
    EXPECT_TRUE(flushed);
    EXPECT_EQ(order, (std::vector<std::string> { "start 1", "end 1 kim 77", "start 2", "end 2 kim 77" }));
    EXPECT_TRUE(f.log.named("persist-error").empty());
}

// A skipped write is silent and a failed one logs an event; in both cases the stored position
// stays at 10. Only the plain write moves it to 12.
TEST(CursorWrites, SkipsAMovedBotAndLogsFailures)
{
    struct Case {
        const char* what;
        std::function<void(AskFixture&)> setup;
        std::optional<std::string> error; // the "persist-error" logged, if any
        bool written;
    };
    const Case cases[] = {
        { "bot moved to another session",
          [](AskFixture& f) { f.writeConfig({}, { { "kim", BotEntry { "Kim", "78", true, StyleHint::standard(), {} } } }); },
          std::nullopt, false },
        { "bot removed",
          [](AskFixture& f) { f.writeConfig({}, { { "ann", BotEntry { "Ann", "78", true, StyleHint::standard(), {} } } }); },
          std::nullopt, false },
        { "configuration unreadable",
          [](AskFixture& f) { FileUtil::writePrivateFile(f.dir / "config.json", "{ not json"); }, "other", false },
        { "write fails",
          [](AskFixture& f) {
              f.options.writeCursor = [](std::string, std::string, std::string, std::string) -> asio::awaitable<void> {
                  throw BdkError("boom", BdkError::Kind::network);
                  // Never reached, but it makes the lambda a coroutine, so the error appears when
                  // the write is awaited and not already at the call.
                  co_return;
              };
          },
          "BdkError", false },
        { "plain write", [](AskFixture&) {}, std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AskFixture f;
        f.writeCursor("kim", "10", "10");
        f.make();
        // The good config has been loaded by make(). Rows that rewrite the file change it
        // underneath the store, so the service has to notice that when it comes to write.
        c.setup(f);
        // Created again because setup may have put its own writer into the options.
        f.service = AskService::create(f.ctx.get_executor(), f.options);
        auto go = [&]() -> asio::awaitable<void> {
            f.service->persistCursor(kim(), { "12", "12" });
            co_await f.service->flush();
        };
        runBlocking(f.ctx, go());
        const auto errors = f.log.named("persist-error");
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            // The event name, the bot and the error, and nothing more.
            EXPECT_EQ(errors[0].size(), 3u);
            EXPECT_EQ(str(errors[0], "bot"), "kim");
            EXPECT_EQ(str(errors[0], "error"), *c.error);
        } else {
            EXPECT_TRUE(errors.empty());
        }
        EXPECT_EQ(f.storedCursor()->cursor, c.written ? "12" : "10");
    }
}

// Questions to two bots end in the opposite order they began; each stores its cursor, in the order
// they ended, and a later write never moves a cursor back.
TEST(CursorWrites, StoredAfterEveryQuestionInTheOrderTheyEnded)
{
    AskFixture f;
    f.writeConfig({}, { { "kim", BotEntry { "Kim", "77", true, StyleHint::standard(), {} } },
                        { "ann", BotEntry { "Ann", "88", false, StyleHint::standard(), {} } } });
    f.writeCursor("kim", "10", "10", "77");
    f.writeCursor("ann", "10", "10", "88");
    std::vector<std::string> written;
    // Only records the call, so the state file keeps the cursors written above.
    f.options.writeCursor = [&](std::string key, std::string cursor, std::string, std::string) -> asio::awaitable<void> {
        written.push_back(key + "@" + cursor);
        co_return;
    };
    f.sim->onSend = [](SimBdk& s, const std::string& tag) { s.bot(tag + " Ok."); };
    // Calls are counted across both bots. The send for kim is call 1 and takes 150 ms; ann starts
    // 20 ms later and needs 10, so ann ends first.
    f.sim->beforeSend = [](int call) { return Pause::forMs(call == 1 ? 150 : 10); };
    f.make();
    std::vector<std::string> ended;
    // The key is taken by value so that the coroutine owns it. The lambda itself must live until
    // the loop is done, since the coroutine uses its captures.
    auto one = [&](std::string key) -> asio::awaitable<void> {
        AskResult r = co_await f.service->ask(AskFixture::request("Hi", key));
        ended.push_back(key + ":" + r.outcome);
    };
    auto both = [&]() -> asio::awaitable<void> {
        auto ex = co_await asio::this_coro::executor;
        asio::co_spawn(ex, one("kim"), asio::detached);
        co_await Pause::forMs(20);
        co_await one("ann");
    };
    runBlocking(f.ctx, both());
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0], "ann:answered");
    EXPECT_EQ(ended[1], "kim:answered");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].substr(0, 4), "ann@");
    EXPECT_EQ(written[1].substr(0, 4), "kim@");
}

// The file holds 40 when 50 and 45 are queued. 45 is higher than that but lower than 50, so each
// write has to be compared with what the one before it left, not with the position at queueing
// time.
TEST(CursorWrites, NeverMoveBack)
{
    AskFixture f;
    f.writeCursor("kim", "40", "40");
    f.make();
    auto go = [&]() -> asio::awaitable<void> {
        f.service->persistCursor(kim(), { "50", "50" });
        f.service->persistCursor(kim(), { "45", "45" });
        co_await f.service->flush();
    };
    runBlocking(f.ctx, go());
    EXPECT_EQ(f.storedCursor()->cursor, "50");
    EXPECT_EQ(f.storedCursor()->maxSeq, "50");
}

// Writes to the state store are merged there, yet flush() still waits for every one queued: also
// when the last one queued is skipped while an earlier one still waits for the lock.
TEST(CursorWrites, FlushWaitsForEarlierWritesWhenTheLastIsSkipped)
{
    AskFixture f;
    f.writeCursor("kim", "10", "10");
    f.make();
    // A flock() lock belongs to the open file, so this descriptor shuts out the store even within
    // the same process. LOCK_NB makes the test fail instead of hang if the lock is already taken.
    const int held = ::open((f.dir / "state.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    asio::steady_timer later(f.ctx, std::chrono::milliseconds(60));
    // Closing the only descriptor releases the lock after 60 ms. The timer runs on the service's
    // own loop, so a wait for the lock that blocked this thread would keep it from firing.
    later.async_wait([&](std::error_code) { ::close(held); });
    auto go = [&]() -> asio::awaitable<void> {
        f.service->persistCursor(kim(), { "11", "11" });
        f.service->persistCursor(kim(), { "12", "12" });
        // Session 77 is configured, so this last write is skipped. A flush() that waited for it
        // alone could return while 11 and 12 are still held up by the lock.
        f.service->persistCursor(Bot { "kim", "Kim", "78", true, StyleHint::standard(), {} }, { "99", "99" });
        co_await f.service->flush();
        EXPECT_EQ(f.storedCursor()->cursor, "12");
    };
    runBlocking(f.ctx, go());
    EXPECT_TRUE(f.log.named("persist-error").empty());
}

std::vector<LogEvent> tails(AskFixture& f)
{
    return f.log.named("turn-tail");
}

TEST(TurnTail, IdleTimeoutAndCounts)
{
    {
        SCOPED_TRACE("idle at the first read");
        AskFixture f;
        f.writeCursor();
        test::answerTagged(*f.sim, "Ok.");
        // Runs for at most 2000 ms with 40 ms between reads. The bot is idle at once, but the
        // first read comes only after one interval, hence one poll and at least 40 ms.
        f.make({ 2000, 40 });
        const AskResult r = f.ask(AskFixture::request());
        ASSERT_EQ(r.outcome, "answered");
        const auto t = tails(f);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(str(t[0], "outcome"), "idle");
        EXPECT_EQ(str(t[0], "requestId"), *r.requestId);
        EXPECT_EQ(num(t[0], "polls"), 1);
        EXPECT_GE(num(t[0], "idle_after_ms"), 40);
        EXPECT_LT(num(t[0], "idle_after_ms"), 1000);
        EXPECT_EQ(f.service->tailCount(), 0u);
    }
    {
        SCOPED_TRACE("never idle; entries counted");
        AskFixture f;
        f.writeCursor();
        f.sim->onSend = [](SimBdk& s, const std::string& tag) {
            s.bot(tag + " Ok.");
            s.turn = test::busyTurn();
        };
        int reads = 0;
        f.sim->beforeGet = [&](int) -> asio::awaitable<void> {
            // Two reads after the send belong to the wait for the answer, so the third is the
            // trace's. Testing sends first keeps the baseline reads out of the count.
            if (f.sim->sends && ++reads == 3) { // the trace's first read
                // One user entry and one delivery are expected in the event; the tool call counts
                // as neither.
                f.sim->append("message", "user", "more");
                f.sim->bot("extra");
                f.sim->append("tool-call", "assistant", "x");
            }
            co_return;
        };
        // 250 ms at 40 ms apart has room for about six reads; asking for only three leaves slack
        // for a slow machine.
        f.make({ 250, 40 });
        ASSERT_EQ(f.ask(AskFixture::request()).outcome, "answered");
        const auto t = tails(f);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(str(t[0], "outcome"), "timeout");
        EXPECT_GE(num(t[0], "polls"), 3);
        EXPECT_EQ(num(t[0], "user_entries"), 1);
        EXPECT_EQ(num(t[0], "deliveries"), 1);
        EXPECT_FALSE(t[0].contains("idle_after_ms"));
    }
    {
        SCOPED_TRACE("a failed read");
        AskFixture f;
        f.writeCursor();
        test::answerTagged(*f.sim, "Ok.");
        f.sim->beforeGet = [&](int) -> asio::awaitable<void> {
            // The fourth call is the trace's first read. It fails, so the trace ends without a
            // completed poll.
            if (f.sim->gets > 3) // baseline 1 read, the poll 2 (the second finds the end)
                throw BdkError("GET /x failed", BdkError::Kind::upstream, 500);
            co_return;
        };
        f.make({ 2000, 20 });
        ASSERT_EQ(f.ask(AskFixture::request()).outcome, "answered");
        const auto t = tails(f);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(str(t[0], "outcome"), "error:BdkError");
        EXPECT_EQ(num(t[0], "polls"), 0);
    }
    {
        SCOPED_TRACE("no trace with maxMs 0");
        AskFixture f;
        f.writeCursor();
        test::answerTagged(*f.sim, "Ok.");
        f.make({ 0, 20 });
        ASSERT_EQ(f.ask(AskFixture::request()).outcome, "answered");
        EXPECT_TRUE(tails(f).empty());
        EXPECT_EQ(f.sim->gets, 3); // baseline, and the poll that found the answer
    }
}

// A new question to the session ends the running trace; the new trace keeps its entry.
TEST(TurnTail, SupersededByTheNextQuestionAndByStop)
{
    AskFixture f;
    f.writeCursor();
    f.sim->onSend = [](SimBdk& s, const std::string& tag) {
        s.bot(tag + " Ok.");
        // With an idle turn the trace would end by itself at its first read, leaving nothing to
        // supersede.
        s.turn = test::busyTurn();
    };
    // The limit of 10 s lies far above the 3 s allowed below, so the test passes only if both
    // traces are cut short.
    f.make({ 10000, 30 });
    auto go = [&]() -> asio::awaitable<void> {
        EXPECT_EQ((co_await f.service->ask(AskFixture::request())).outcome, "answered");
        EXPECT_EQ(f.service->tailCount(), 1u);
        co_await Pause::forMs(100);
        // A question that finds the bot at work ends as "busy", so the turn is cleared for the
        // second one. Its send sets the turn busy again, which keeps the second trace running.
        f.sim->turn = Turn::idleNow; // admission ends the first trace before it reads again
        EXPECT_EQ((co_await f.service->ask(AskFixture::request("Again"))).outcome, "answered");
        co_await Pause::forMs(50);
        auto first = tails(f);
        EXPECT_EQ(first.size(), 1u);
        // ASSERT macros use a plain return, which a coroutine does not allow, so the empty case is
        // guarded by hand.
        if (!first.empty())
            EXPECT_EQ(str(first[0], "outcome"), "superseded");
        // The ended trace has to remove its own entry only; dropping whatever is held for the
        // session would take the new trace's entry along and give 0.
        EXPECT_EQ(f.service->tailCount(), 1u);
        f.service->stop();
        co_await f.service->flush();
        // Everything has ended by now: both traces logged, no entry left.
        EXPECT_EQ(tails(f).size(), 2u);
        EXPECT_EQ(f.service->tailCount(), 0u);
    };
    const auto start = std::chrono::steady_clock::now();
    runBlocking(f.ctx, go());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const auto t = tails(f);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(str(t[1], "outcome"), "superseded");
    EXPECT_NE(str(t[0], "requestId"), str(t[1], "requestId"));
}

// A trace abandoned with its loop leaves no handler on its stop signal: stop() afterwards does not
// reach the loop that is gone (the sanitizer build sees it if it does).
TEST(TurnTail, AbandonedWithItsLoop)
{
    AskFixture f;
    f.writeCursor();
    // The first read is 30 s away, so after 20 ms the trace is still waiting.
    f.make({ 60000, 30000 });
    // Declared outside the block so that it outlives the loop it was created on.
    std::shared_ptr<AskService> service;
    {
        asio::io_context ctx;
        service = AskService::create(ctx.get_executor(), f.options);
        service->traceTail(kim(), "0123456789ab", { "10", "10" }, f.sim);
        ctx.run_for(std::chrono::milliseconds(20));
        EXPECT_EQ(service->tailCount(), 1u);
    }
    service->stop();
}

} // namespace
} // namespace velmora
