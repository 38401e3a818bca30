/*
 * Checks the decisions of the ask service against the in-memory bot. A question passes checks on
 * bot, session, cursor and text, is admitted under its session, gets a client from the provider in
 * the options, reads a baseline, sends, and stores a cursor when it ends. The tests stop it at
 * different points on that path, by a refusal, a missing key or a caller who hangs up. They then
 * compare the result, the log event, the client's call counts, the state file and the handlers
 * left on the caller's signal.
 */
#include <gtest/gtest.h>

#include <regex>

#include "ask_fixture.hpp"
#include "core/ask/messages.hpp"

namespace velmora {
namespace {

using test::AskFixture;
using test::num;
using test::str;

TEST(AskService, AnswersAndStoresTheCursorPastTheAnswer)
{
    AskFixture f;
    f.writeCursor();
    test::answerTagged(*f.sim, "It is **noon**.");
    const AskResult r = f.ask(AskFixture::request("  What time is it?\n"));

    EXPECT_EQ(r.outcome, "answered");
    // The bold marks must be gone: the bot sent 15 characters and 11 remain, the number a_len is
    // checked against below.
    EXPECT_EQ(r.text, "It is noon.");
    EXPECT_EQ(r.delivery, 1);
    EXPECT_EQ(r.interim, 0);
    EXPECT_FALSE(r.ended);
    ASSERT_TRUE(r.requestId);
    EXPECT_TRUE(std::regex_match(*r.requestId, std::regex("[0-9a-f]{12}")));
    for (const char* key : { "total_ms", "baseline_ms", "sent_ms", "reply_ms" })
        EXPECT_TRUE(r.timings.contains(key)) << key;
    EXPECT_FALSE(r.timings.contains("idle_wait_ms"));

    // The envelope went out with the trimmed question; the key never reaches the log.
    ASSERT_EQ(f.sim->posted.size(), 1u);
    // The line break directly before the first letter shows that the two leading spaces were cut.
    EXPECT_NE(f.sim->posted[0].find("\nWhat time is it?\n"), std::string::npos);

    const auto events = f.log.named("ask");
    ASSERT_EQ(events.size(), 1u);
    const auto& e = events[0];
    EXPECT_EQ(str(e, "bot"), "kim");
    EXPECT_EQ(str(e, "outcome"), "answered");
    // Counted after trimming: the text passed in has 19 characters, the trimmed question 16.
    EXPECT_EQ(num(e, "q_len"), 16);
    EXPECT_EQ(str(e, "requestId"), *r.requestId);
    EXPECT_EQ(num(e, "a_len"), 11);
    EXPECT_EQ(num(e, "delivery"), 1);
    EXPECT_EQ(str(e, "turns"), "I");
    // A false value is left out of the event instead of being logged as false.
    EXPECT_FALSE(e.contains("ended"));
    // The wording of the answer must not turn up in a string field of the event.
    for (const auto& [key, field] : e)
        if (const auto* s = std::get_if<std::string>(&field.value()))
            EXPECT_EQ(s->find("noon"), std::string::npos) << key;

    const auto cursor = f.storedCursor();
    ASSERT_TRUE(cursor);
    // From position 10 the question becomes entry 11 and the reply entry 12, so both cursor values
    // must end at 12.
    EXPECT_EQ(cursor->cursor, f.sim->lastUpdated());
    EXPECT_EQ(cursor->maxSeq, f.sim->maxSeq());
    EXPECT_EQ(cursor->sessionId, "77");
    // A session still marked here would have its next question refused.
    EXPECT_FALSE(f.service->isInFlight("77"));
}

// Refusals before anything is sent: one "ask" event of five fields, no client call, no cursor write.
TEST(AskService, RefusesBeforeAdmission)
{
    const Messages& en = Messages::of(ReplyLang::en);
    struct Case {
        const char* what;
        // Runs before the service exists, so the files it writes are the ones that get loaded.
        std::function<void(AskFixture&, AskRequest&)> setup;
        std::string outcome;
        std::string text;
    };
    const BotEntry kim { "Kim", "77", true, StyleHint::standard(), {} };
    // Except for "no stored cursor", the rows write one, because its absence could end the
    // question by itself and hide the check that is meant. The blank row contains a byte order
    // mark, which has to count as blank too.
    const Case cases[] = {
        { "unknown bot", [](AskFixture& f, AskRequest& r) { f.writeCursor(); r.botKey = "ann"; }, "not-configured",
          std::string(en.botNotConfigured) },
        { "caller's session differs", [](AskFixture& f, AskRequest& r) { f.writeCursor(); r.sessionId = "78"; },
          "not-configured", std::string(en.botNotConfigured) },
        { "no stored cursor", [](AskFixture&, AskRequest&) {}, "not-configured", std::string(en.botNotConfigured) },
        { "cursor of another session",
          [](AskFixture& f, AskRequest&) { f.writeCursor("kim", "10", "10", "12"); }, "not-configured",
          std::string(en.botNotConfigured) },
        { "blank question", [](AskFixture& f, AskRequest& r) { f.writeCursor(); r.text = " \n\t\xEF\xBB\xBF "; },
          "empty", std::string(en.emptyQuestion) },
        { "one scalar too many",
          [](AskFixture& f, AskRequest& r) {
              SettingsPatch s;
              s.maxQuestionChars = 5;
              f.writeConfig(s);
              f.writeCursor();
              r.text = "abcde\xCC\x81"; // e + combining acute: six scalars, five characters
          },
          "too-long", std::string(en.tooLong) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AskFixture f;
        AskRequest r = AskFixture::request();
        c.setup(f, r);
        // Where no cursor was written the file does not exist, and slurpOr() must give "(missing)"
        // both times.
        const auto before = test::slurpOr(f.dir / "state.json");
        const AskResult res = f.ask(r);
        EXPECT_EQ(res.outcome, c.outcome);
        EXPECT_EQ(res.text, c.text);
        // These refusals carry no request id, unlike a hang-up noticed before admission.
        EXPECT_FALSE(res.requestId);
        EXPECT_EQ(res.timings.size(), 1u);
        EXPECT_EQ(f.sim->gets + f.sim->sends, 0);
        EXPECT_EQ(test::slurpOr(f.dir / "state.json"), before);
        const auto events = f.log.named("ask");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].size(), 5u);
        EXPECT_EQ(str(events[0], "outcome"), c.outcome);
    }
}

// The limit counts scalars, not bytes: the accented letter takes two bytes, so this text has 6
// bytes but 5 scalars and just fits. A session id equal to the configured one must pass as well.
TEST(AskService, ExactlyTheLimitPassesAndSessionIdMayMatch)
{
    AskFixture f;
    SettingsPatch s;
    s.maxQuestionChars = 5;
    f.writeConfig(s);
    f.writeCursor();
    test::answerTagged(*f.sim, "Yes.");
    AskRequest r = AskFixture::request("h\xC3\xA9llo");
    r.sessionId = "77";
    EXPECT_EQ(f.ask(r).outcome, "answered");
}

// The signal is already cancelled when the question arrives. Its event has one field more than the
// plain refusals, the request id, and the state file stays as it was.
TEST(AskService, HangUpBeforeAdmissionHasARequestIdAndNoCursorWrite)
{
    AskFixture f;
    f.writeCursor();
    AskRequest r = AskFixture::request();
    r.signal = std::make_shared<CancelSignal>();
    r.signal->cancel();
    const auto before = test::slurpOr(f.dir / "state.json");
    const AskResult res = f.ask(r);
    EXPECT_EQ(res.outcome, "not-sent:disconnect");
    EXPECT_EQ(res.text, Messages::of(ReplyLang::en).notSent);
    ASSERT_TRUE(res.requestId);
    const auto events = f.log.named("ask");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].size(), 6u);
    EXPECT_EQ(str(events[0], "requestId"), *res.requestId);
    EXPECT_EQ(test::slurpOr(f.dir / "state.json"), before);
    // The signal belongs to the caller and can outlive the question, so a handler left on it would
    // refer to work that is over.
    EXPECT_EQ(r.signal->handlerCount(), 0u);
}

// The caller hangs up after admission, while the key is being resolved: the worker never reads or
// sends, the question still gets its cursor write, and no handler is left on the signal.
TEST(AskService, HangUpWhileTheKeyIsResolved)
{
    AskFixture f;
    f.writeCursor();
    // Called to fill the options, whose provider is wrapped below; the service that takes the
    // question is the one created after that.
    f.make();
    auto provide = f.options.bdk;
    AskRequest r = AskFixture::request();
    r.signal = std::make_shared<CancelSignal>();
    f.options.bdk = [provide, signal = r.signal]() -> asio::awaitable<std::optional<BdkSession>> {
        // The question is admitted by now, but no client call has been made. A usable session is
        // still returned, so it is up to the service to notice the signal and stop.
        signal->cancel();
        co_return co_await provide();
    };
    f.service = AskService::create(f.ctx.get_executor(), f.options);
    const AskResult res = f.ask(r);
    EXPECT_EQ(res.outcome, "not-sent:disconnect");
    EXPECT_TRUE(res.requestId);
    EXPECT_EQ(f.sim->gets + f.sim->sends, 0);
    ASSERT_TRUE(f.storedCursor());
    // The fixture stored 1.0, so another value proves that the service wrote the cursor.
    EXPECT_NE(f.storedCursor()->syncedAt, 1.0);
    EXPECT_EQ(r.signal->handlerCount(), 0u);
}

// A loop torn down mid-question takes the question's hook off the caller's signal with it: a
// hang-up noticed later must not post to the loop that is gone.
TEST(AskService, QuestionAbandonedWithItsLoopLeavesNoHandler)
{
    AskFixture f;
    f.writeCursor();
    // The first read waits a minute, so the question is still under way when its loop is destroyed
    // after about 50 ms.
    f.sim->beforeGet = [](int) { return Pause::forMs(60000); };
    f.make();
    auto signal = std::make_shared<CancelSignal>();
    {
        // A loop of its own, so that it can be destroyed while the signal lives on. Its
        // destruction frees the suspended coroutine, and that cleanup has to take the handler off
        // the signal.
        asio::io_context ctx;
        auto service = AskService::create(ctx.get_executor(), f.options);
        AskRequest r = AskFixture::request();
        r.signal = signal;
        asio::co_spawn(ctx, service->ask(r), [](std::exception_ptr, AskResult) {});
        ctx.run_for(std::chrono::milliseconds(50));
        EXPECT_EQ(signal->handlerCount(), 1u);
    }
    EXPECT_EQ(signal->handlerCount(), 0u);
    // Must run nothing; a leftover handler would post to the destroyed loop here.
    signal->cancel();
}

// A second question to the same session, under its own key or another, is refused while one is under way.
TEST(AskService, OneQuestionPerSession)
{
    AskFixture f;
    const BotEntry kim { "Kim", "77", true, StyleHint::standard(), {} };
    const BotEntry alias { "Kim\xE5\x8A\xA9\xE6\x89\x8B", "77", true, StyleHint::standard(), {} }; // "Kim助手"
    // Two keys share session 77, so a check by key alone would let the second bot's question
    // through.
    f.writeConfig({}, { { "kim", kim }, { "kim2", alias } });
    f.writeCursor();
    f.writeCursor("kim2");
    f.sim->onSend = [](test::SimBdk& s, const std::string& tag) { s.bot(tag + " Done."); };
    // The first send takes 100 ms and the other questions start after 30 ms, so they arrive while
    // it is still waiting.
    f.sim->beforeSend = [](int) { return Pause::forMs(100); };
    f.make();

    std::vector<AskResult> results(4);
    auto both = [&]() -> asio::awaitable<void> {
        auto ex = co_await asio::this_coro::executor;
        asio::co_spawn(ex, [&]() -> asio::awaitable<void> { results[0] = co_await f.service->ask(AskFixture::request()); },
                       asio::detached);
        co_await Pause::forMs(30);
        EXPECT_TRUE(f.service->isInFlight("77"));
        results[1] = co_await f.service->ask(AskFixture::request("again"));
        results[2] = co_await f.service->ask(AskFixture::request("again", "kim2"));
        AskRequest zh = AskFixture::request("again", "kim2");
        zh.lang = ReplyLang::zhCN;
        results[3] = co_await f.service->ask(zh);
    };
    runBlocking(f.ctx, both());

    EXPECT_EQ(results[0].outcome, "answered");
    for (int i : { 1, 2, 3 })
        EXPECT_EQ(results[i].outcome, "in-flight");
    EXPECT_EQ(results[1].text, Messages::of(ReplyLang::en).inFlight("Kim"));
    // The text names the bot the caller asked, not the one whose question is under way.
    EXPECT_EQ(results[2].text, Messages::of(ReplyLang::en).inFlight("Kim\xE5\x8A\xA9\xE6\x89\x8B"));
    // Chinese: a space between the Latin name and the Han characters after it.
    EXPECT_NE(results[3].text.find("Kim \xE5\x8A\xA9\xE6\x89\x8B"), std::string::npos) << results[3].text;
    EXPECT_EQ(f.sim->sends, 1);
    EXPECT_FALSE(f.service->isInFlight("77"));
}

// The missing key is noticed only after admission, so the question gets a request id and ends like
// any admitted one: its event names the phase and its cursor is stored.
TEST(AskService, NoKeyIsAdmittedAndEndsAuthFailed)
{
    AskFixture f;
    f.writeCursor("kim", "5", "5");
    f.noKey = true;
    const AskResult r = f.ask(AskFixture::request());
    EXPECT_EQ(r.outcome, "auth-failed");
    EXPECT_EQ(r.text, Messages::of(ReplyLang::en).authFailed);
    ASSERT_TRUE(r.requestId);
    const auto events = f.log.named("ask");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(str(events[0], "phase"), "before-send");
    // The cursor is written even so (unchanged position, fresh syncedAt).
    const auto cursor = f.storedCursor();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->cursor, "5");
    EXPECT_NE(cursor->syncedAt, 1.0);
}

} // namespace
} // namespace velmora
