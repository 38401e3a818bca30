/*
 * Runs the ask service through the HTTP client against a fake bot server and checks outcome, reply
 * text, log fields, the state file and elapsed time. The tables go through runCases(), which
 * builds a fresh server and service for each row, lets the row script faults or change the
 * request, asks one question and compares the results. Two further tests need several questions on
 * one service: one overlaps them, the other asks them in turn and follows the stored cursor.
 */
#include <gtest/gtest.h>

#include "ask_fixture.hpp"
#include "core/ask/messages.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "support/fake_bdk.hpp"

// The ask engine against the fake bot service over real HTTP on loopback.
namespace velmora {
namespace {

using test::AskFixture;
using test::FakeBdk;
using test::str;
using Fault = FakeBdk::Fault;
using Answer = FakeBdk::Answer;
using ms = std::chrono::milliseconds;

const Messages& en = Messages::of(ReplyLang::en);

// The base class is built first and destroyed last, so the loop outlives the transport that uses
// it. The fake server must stand before the session id, which it hands out; config and cursor are
// written with that id instead of the fixture's 77.
struct Loopback : AskFixture {
    FakeBdk fake;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>(ctx);
    std::string sessionId = fake.createSession("Kim");
    std::string key = "sk-loopback-0123456789";

    // make() fills the options with the in-memory client, so the provider is replaced afterwards
    // and the service created a second time. The cursor starts at 0, so the first baseline covers
    // the session's whole history.
    Loopback(bool strictEcho = true, SettingsPatch settings = {})
    {
        configure(strictEcho, settings);
        writeCursor("kim", "0", "0", sessionId);
        make();
        // The key is read at each call, so a case can swap it after construction, as "key refused"
        // does.
        options.bdk = [this]() -> asio::awaitable<std::optional<BdkSession>> {
            co_return BdkSession { std::make_shared<HTTPBdkClient>(key, fake.baseURL(), transport, 10000), 1, key };
        };
        service = AskService::create(ctx.get_executor(), options);
    }
    ~Loopback()
    {
        // Work still queued may use the transport or the fake server, which are destroyed before
        // the base class and its loop, so it is run to the end here. restart() is needed because
        // run() returns at once on a loop that has stopped.
        service.reset();
        ctx.restart();
        ctx.run();
    }

    void configure(bool strictEcho, SettingsPatch settings = {})
    {
        // The time limit in runCases() is built on this default, so the two numbers must change
        // together.
        if (!settings.answerBudgetMs)
            settings.answerBudgetMs = 3000;
        writeConfig(settings, { { "kim", BotEntry { "Kim", sessionId, strictEcho, StyleHint::standard(), {} } } });
    }

    std::size_t calls() const { return fake.requests().size(); }
};

// One row of a table. The fields in extra must be logged with these values; further fields are
// ignored. An admitted question must change the state file; one that is not admitted must leave it
// alone and cause no request to the server.
struct Case {
    const char* what;
    std::function<void(Loopback&, AskRequest&)> setup;
    std::string outcome;
    std::string text; // empty: not checked
    LogEvent extra;
    bool admitted = true;
    bool strictEcho = true;
    SettingsPatch settings = {};
};

void runCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loopback f(c.strictEcho, c.settings);
        // Set before the row's own setup, which can then replace it.
        f.fake.setAnswer(Answer { .afterMs = 60 });
        AskRequest r = AskFixture::request("Where is the moon?");
        c.setup(f, r);
        // The constructor has written the cursor by now, so a difference found later comes from
        // the question itself.
        const auto before = test::slurpOr(f.dir / "state.json");
        const auto started = std::chrono::steady_clock::now();
        const AskResult res = f.ask(r);
        EXPECT_EQ(res.outcome, c.outcome);
        if (!c.text.empty())
            EXPECT_EQ(res.text, c.text);
        // Nothing waits much past the budget, whatever hangs.
        EXPECT_LT(std::chrono::steady_clock::now() - started, ms(3000 + 1500));
        const auto events = f.log.named("ask");
        // Ends the whole table on failure, since events[0] below needs an element.
        ASSERT_EQ(events.size(), 1u);
        for (const auto& [key, value] : c.extra) {
            ASSERT_TRUE(events[0].contains(key)) << key;
            EXPECT_EQ(events[0].at(key), value) << key;
        }
        if (c.admitted) {
            EXPECT_TRUE(res.requestId);
            EXPECT_NE(test::slurpOr(f.dir / "state.json"), before);
        } else {
            EXPECT_EQ(test::slurpOr(f.dir / "state.json"), before);
            EXPECT_EQ(f.calls(), 0u);
        }
    }
}

TEST(AskOverHTTP, Answered)
{
    // The loose row gets the same kind of untagged reply as the last row of Refused: with
    // strictEcho off it is the answer, with it on it is refused. In the interim row two messages
    // are delivered, and one of them counts as interim.
    runCases({
        { "strict echo", [](Loopback&, AskRequest&) {}, "answered",
          "You asked \"Where is the moon?\". This is the fake bot's answer.", { { "delivery", 1 } } },
        { "loose echo", [](Loopback& f, AskRequest&) { f.fake.setAnswer(Answer { .afterMs = 60, .tag = Answer::Tag::none, .parts = { "Up there." } }); },
          "answered", "Up there.", {}, true, false },
        { "an interim message first",
          [](Loopback& f, AskRequest&) { f.fake.setAnswer(Answer { .afterMs = 60, .parts = { "Up there." }, .interim = { "Let me look." } }); },
          "answered", "Up there.", { { "delivery", 2 }, { "interim", 1 } } },
        { "written in several entries of one message (the last is the whole text)",
          [](Loopback& f, AskRequest&) {
              // The second part repeats the first and adds to it, so joining the parts would show
              // "Up there." twice.
              f.fake.setAnswer(Answer { .afterMs = 60, .tag = Answer::Tag::every,
                                        .parts = { "Up there.", "Up there. Past the clouds." } });
          },
          "answered", "Up there. Past the clouds.", { { "delivery", 1 } } },
        { "the end mark",
          [](Loopback& f, AskRequest&) { f.fake.setAnswer(Answer { .afterMs = 60, .endMark = true, .parts = { "Goodbye then." } }); },
          "answered", "Goodbye then.", { { "ended", true } } },
        { "a malformed send answer is retried",
          [](Loopback& f, AskRequest&) {
              // The status is 200, so the failure shows only when the body is parsed; the question
              // must still end answered.
              f.fake.inject(Fault { .call = FakeBdk::Call::messages, .status = 200, .body = "not json" });
          },
          "answered", "", {} },
    });
}

// The last row differs from the others: its question is sent, and it is refused only once the bot
// is idle without a tagged reply. The rows before it are turned away without an HTTP call.
TEST(AskOverHTTP, Refused)
{
    runCases({
        { "unknown bot", [](Loopback&, AskRequest& r) { r.botKey = "ann"; }, "not-configured",
          std::string(en.botNotConfigured), {}, false },
        { "caller's session differs", [](Loopback&, AskRequest& r) { r.sessionId = "999"; }, "not-configured",
          std::string(en.botNotConfigured), {}, false },
        { "blank", [](Loopback&, AskRequest& r) { r.text = " \n "; }, "empty", std::string(en.emptyQuestion), {}, false },
        { "too long", [](Loopback&, AskRequest& r) { r.text = std::string(1001, 'a'); }, "too-long",
          std::string(en.tooLong), {}, false },
        { "caller already gone",
          [](Loopback&, AskRequest& r) {
              r.signal = std::make_shared<CancelSignal>();
              r.signal->cancel();
          },
          "not-sent:disconnect", std::string(en.notSent), {}, false },
        { "a reply without the tag",
          [](Loopback& f, AskRequest&) { f.fake.setAnswer(Answer { .afterMs = 30, .tag = Answer::Tag::none }); },
          "refused", std::string(en.refused), { { "end", "idle" }, { "reason", "O5" } } },
    });
}

// Failures of the bot service, the budget and the caller, by outcome.
TEST(AskOverHTTP, Failures)
{
    // Cancels the request's signal while the question runs; the delay begins when ask() starts the
    // loop. The lambda is passed to co_spawn uncalled, so its captures stay alive as long as the
    // coroutine does.
    auto hangUpAfter = [](Loopback& f, AskRequest& r, std::int64_t after) {
        r.signal = std::make_shared<CancelSignal>();
        asio::co_spawn(f.ctx, [signal = r.signal, after]() -> asio::awaitable<void> {
            co_await Pause::forMs(after);
            signal->cancel();
        }, asio::detached);
    };
    SettingsPatch shortBudget;
    shortBudget.answerBudgetMs = 300;
    // The outcome tells how far the question got. A service or time failure before the send ends
    // as "upstream" or "not-sent:...", while one after the send has begun ends as "no-reply:...",
    // even if each attempt failed, unless a retry gets through.
    runCases({
        { "busy bot",
          [](Loopback& f, AskRequest&) {
              // A question of someone else's that the bot is still working on.
              f.fake.queueAnswer(Answer { .afterMs = 2000 });
              // The other message is fully sent before the question starts and its answer takes
              // 2000 ms, so the question's first read finds the bot at work. The local client can
              // go out of scope because runBlocking() waits for the send.
              HTTPBdkClient other(f.key, f.fake.baseURL(), f.transport, 10000);
              runBlocking(f.ctx, other.sendMessage(f.sessionId, "other", "by hand"));
          },
          "busy", en.busy("Kim"), {} },
        { "key refused", [](Loopback& f, AskRequest&) { f.key = std::string(FakeBdk::rejectedKey); }, "auth-failed",
          std::string(en.authFailed), { { "phase", "before-send" } } },
        { "service down",
          [](Loopback& f, AskRequest&) { f.fake.inject(Fault { .call = FakeBdk::Call::entries, .status = 503, .times = 4 }); },
          "upstream", std::string(en.upstreamDown), { { "phase", "before-send" }, { "status", 503 } } },
        { "not sent after its retries",
          [](Loopback& f, AskRequest&) { f.fake.inject(Fault { .call = FakeBdk::Call::messages, .status = 500, .times = 5 }); },
          "no-reply:upstream", en.noReplyInTime("Kim"), { { "status", 500 } } },
        { "send dropped twice, then delivered",
          [](Loopback& f, AskRequest&) { f.fake.inject(Fault { .call = FakeBdk::Call::messages, .drop = true, .times = 2 }); },
          "answered", "", {} },
        { "history too long",
          [](Loopback& f, AskRequest&) {
              // The page limit goes in at creation, so the service is built anew. Seven entries at
              // two per page need four pages, one more than the limit of three.
              f.service = nullptr;
              f.options.warmMaxPages = 3;
              f.service = AskService::create(f.ctx.get_executor(), f.options);
              f.fake.setPageSize(2);
              for (int i = 0; i < 7; ++i)
                  f.fake.append(f.sessionId, "send-message", "assistant", "old");
          },
          "history-too-long", std::string(en.botNotConfigured), {} },
        { "no reply within the budget", [](Loopback& f, AskRequest&) { f.fake.setAnswer(std::nullopt); },
          "no-reply:deadline", en.noReplyInTime("Kim"), {}, true, true, shortBudget },
        { "a stalled page read and the budget",
          [](Loopback& f, AskRequest&) {
              f.fake.inject(Fault { .call = FakeBdk::Call::entries, .stall = ms(2500) });
          },
          "not-sent:deadline", std::string(en.notSent), {}, true, true, shortBudget },
        { "caller gone while the answer is awaited",
          [&](Loopback& f, AskRequest& r) {
              f.fake.setAnswer(Answer { .afterMs = 2000 });
              hangUpAfter(f, r, 150);
          },
          "no-reply:disconnect", en.noReplyInTime("Kim"), {} },
        { "caller gone during a stalled send",
          [&](Loopback& f, AskRequest& r) {
              // At 150 ms the send has begun but not returned, and the message may have arrived,
              // so the outcome is "no-reply" and not "not-sent".
              f.fake.inject(Fault { .call = FakeBdk::Call::messages, .stall = ms(2500) });
              hangUpAfter(f, r, 150);
          },
          "no-reply:disconnect", en.noReplyInTime("Kim"), {} },
    });
}

// The first answer takes 200 ms and the second question comes after 50 ms, so they overlap. The
// second is refused without being sent: the server sees one message.
TEST(AskOverHTTP, InFlight)
{
    Loopback f;
    f.fake.setAnswer(Answer { .afterMs = 200 });
    std::vector<AskResult> results(2);
    auto both = [&]() -> asio::awaitable<void> {
        auto ex = co_await asio::this_coro::executor;
        asio::co_spawn(ex, [&]() -> asio::awaitable<void> { results[0] = co_await f.service->ask(AskFixture::request()); },
                       asio::detached);
        co_await Pause::forMs(50);
        results[1] = co_await f.service->ask(AskFixture::request("Me too"));
    };
    // both() ends while the first question is still waiting for its answer. runBlocking() goes on
    // until the loop has no work left, so results[0] is filled when it is checked.
    runBlocking(f.ctx, both());
    EXPECT_EQ(results[0].outcome, "answered");
    EXPECT_EQ(results[1].outcome, "in-flight");
    EXPECT_EQ(results[1].text, en.inFlight("Kim"));
    EXPECT_EQ(f.fake.posted(f.sessionId).size(), 1u);
}

// Each question's baseline starts past the previous answer; the stored cursor only moves forward.
TEST(AskOverHTTP, CursorFollowsEveryQuestion)
{
    Loopback f;
    f.fake.setAnswer(Answer { .afterMs = 30 });
    std::string last = "0";
    // The third question meets failing sends and gets no reply, yet a cursor must still be stored
    // that does not lie behind the one before.
    const char* outcomes[] = { "answered", "answered", "no-reply:upstream", "answered" };
    for (int i = 0; i < 4; ++i) {
        if (i == 2)
            f.fake.inject(Fault { .call = FakeBdk::Call::messages, .status = 502, .times = 5 });
        const AskResult r = f.ask(AskFixture::request("Question " + std::to_string(i)));
        EXPECT_EQ(r.outcome, outcomes[i]) << i;
        const auto cursor = f.storedCursor();
        ASSERT_TRUE(cursor);
        EXPECT_GE(std::stoll(cursor->cursor), std::stoll(last)) << i;
        last = cursor->cursor;
        // After an answer the cursor must sit on the session's newest entry, so that the next
        // question does not take this answer for a new one.
        const auto entries = f.fake.entries(f.sessionId);
        if (r.outcome == "answered")
            EXPECT_EQ(cursor->cursor, entries.back().at("updatedSeq").get<std::string>()) << i;
    }
}

} // namespace
} // namespace velmora
