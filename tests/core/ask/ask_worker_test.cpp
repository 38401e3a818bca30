#include <gtest/gtest.h>

#include <malloc.h>

#include <climits>

#include "ask_fixture.hpp"
#include "core/ask/messages.hpp"
#include "core/ask/speech.hpp"
#include "core/async/pause.hpp"
#include "core/bot/bdk_error.hpp"

namespace velmora {
namespace {

using test::AskFixture;
using test::SimBdk;
using test::str;

using Hook = std::function<asio::awaitable<void>(int)>;

// Fails the first `times` calls with a BdkError of that kind and status.
Hook failing(int times, BdkError::Kind kind, std::optional<std::int64_t> status = std::nullopt)
{
    return [=](int call) -> asio::awaitable<void> {
        if (call <= times)
            throw BdkError("GET /x failed", kind, status);
        co_return;
    };
}

asio::awaitable<bool> grantOnce(std::shared_ptr<int> calls)
{
    co_return ++*calls == 1;
}

struct Case {
    const char* what;
    std::function<void(AskFixture&, AskRequest&)> setup;
    std::string outcome;
    std::string text;
    std::optional<std::string> reason;
    LogEvent extra;                  // log fields the "ask" event must hold
    std::vector<std::string> absent; // log fields it must not hold
    int sends = -1;                  // -1: not checked
};

const Messages& en = Messages::of(ReplyLang::en);
const BdkError::Kind upstream = BdkError::Kind::upstream;

void runCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AskFixture f;
        f.writeCursor();
        AskRequest r = AskFixture::request();
        test::answerTagged(*f.sim, "Fine.");
        c.setup(f, r);
        const AskResult res = f.ask(r);
        EXPECT_EQ(res.outcome, c.outcome);
        EXPECT_EQ(res.text, c.text);
        EXPECT_EQ(res.reason, c.reason);
        EXPECT_TRUE(res.requestId);
        if (c.sends >= 0)
            EXPECT_EQ(f.sim->sends, c.sends);
        const auto events = f.log.named("ask");
        ASSERT_EQ(events.size(), 1u);
        for (const auto& [key, value] : c.extra) {
            ASSERT_TRUE(events[0].contains(key)) << key;
            EXPECT_EQ(events[0].at(key), value) << key;
        }
        for (const auto& key : c.absent)
            EXPECT_FALSE(events[0].contains(key)) << key;
        // Every admitted question stores its cursor, whatever its outcome.
        const auto cursor = f.storedCursor();
        ASSERT_TRUE(cursor);
        EXPECT_NE(cursor->syncedAt, 1.0);
        EXPECT_FALSE(f.service->isInFlight("77"));
    }
}

TEST(AskWorker, BeforeTheSend)
{
    runCases({
        { "busy bot, no wait allowed", [](AskFixture& f, AskRequest&) { f.sim->turn = test::busyTurn(); }, "busy",
          en.busy("Kim"), std::nullopt, {}, { "idle_wait_ms", "wait", "sent_ms" }, 0 },
        { "busy bot and the user spoke meanwhile",
          [](AskFixture& f, AskRequest& r) {
              f.sim->turn = test::busyTurn();
              f.sim->append("message", "user", "typed by hand");
              r.waitIdleMs = 5000;
          },
          "busy", en.busy("Kim"), std::nullopt, { { "wait", "user" } }, { "idle_wait_ms" }, 0 },
        { "busy bot stays busy through the wait",
          [](AskFixture& f, AskRequest& r) {
              f.sim->turn = test::busyTurn();
              r.waitIdleMs = 60;
          },
          "busy", en.busy("Kim"), std::nullopt, {}, { "wait" }, 0 },
        { "busy bot goes idle during the wait",
          [](AskFixture& f, AskRequest& r) {
              f.sim->turn = test::busyTurn();
              f.sim->beforeGet = [sim = f.sim.get()](int call) -> asio::awaitable<void> {
                  if (call == 3)
                      sim->turn = Turn::idleNow;
                  co_return;
              };
              r.waitIdleMs = 5000;
          },
          "answered", "Fine.", std::nullopt, {}, {}, 1 },
        { "grant withdrawn", [](AskFixture&, AskRequest& r) {
              r.stillGranted = []() -> asio::awaitable<bool> { co_return false; };
          },
          "revoked", std::string(en.botNotConfigured), std::nullopt, { { "phase", "before-send" } }, {}, 0 },
        { "baseline read keeps failing",
          [](AskFixture& f, AskRequest&) { f.sim->beforeGet = failing(4, upstream, 502); }, "upstream",
          std::string(en.upstreamDown), std::nullopt, { { "phase", "before-send" }, { "status", 502 } },
          { "baseline_ms" }, 0 },
        { "baseline read recovers on the last retry",
          [](AskFixture& f, AskRequest&) { f.sim->beforeGet = failing(3, BdkError::Kind::network); }, "answered",
          "Fine.", std::nullopt, {}, {}, 1 },
        { "key refused on the baseline read",
          [](AskFixture& f, AskRequest&) { f.sim->beforeGet = failing(1, BdkError::Kind::auth, 401); }, "auth-failed",
          std::string(en.authFailed), std::nullopt, { { "phase", "before-send" } }, {}, 0 },
        { "history longer than the page cap",
          [](AskFixture& f, AskRequest&) {
              f.options.warmMaxPages = 2;
              f.sim->pageSize = 1;
              for (int i = 0; i < 3; ++i)
                  f.sim->bot("old");
          },
          "history-too-long", std::string(en.botNotConfigured), std::nullopt, {}, {}, 0 },
    });
}

TEST(AskWorker, SendingAndRetries)
{
    runCases({
        { "network failure then success",
          [](AskFixture& f, AskRequest&) { f.sim->beforeSend = failing(1, BdkError::Kind::network); }, "answered",
          "Fine.", std::nullopt, {}, {}, 2 },
        { "upstream failing five times",
          [](AskFixture& f, AskRequest&) { f.sim->beforeSend = failing(5, upstream, 503); }, "no-reply:upstream",
          en.noReplyInTime("Kim"), std::nullopt, { { "status", 503 } }, { "sent_ms" }, 5 },
        { "key refused on the send",
          [](AskFixture& f, AskRequest&) { f.sim->beforeSend = failing(1, BdkError::Kind::auth, 403); },
          "auth-failed", std::string(en.authFailed), std::nullopt, { { "phase", "sent" } }, {}, 1 },
        { "send rejected", [](AskFixture& f, AskRequest&) { f.sim->beforeSend = failing(1, BdkError::Kind::request, 400); },
          "upstream", std::string(en.upstreamDown), std::nullopt, { { "phase", "sent" }, { "status", 400 } }, {}, 1 },
        { "delivery not accepted", [](AskFixture& f, AskRequest&) { f.sim->delivery = "rejected"; }, "not-accepted",
          en.noReplyInTime("Kim"), std::nullopt, { { "delivery", "unknown" } }, {}, 1 },
        { "delivery duplicate is accepted", [](AskFixture& f, AskRequest&) { f.sim->delivery = "duplicate"; },
          "answered", "Fine.", std::nullopt, {}, {}, 1 },
    });
}

TEST(AskWorker, WaitingForTheAnswer)
{
    runCases({
        { "loose echo takes the first reply",
          [](AskFixture& f, AskRequest&) {
              f.writeConfig({}, { { "kim", BotEntry { "Kim", "77", false, StyleHint::standard(), {} } } });
              f.sim->onSend = [](SimBdk& s, const std::string&) { s.bot("Untagged answer."); };
          },
          "answered", "Untagged answer.", std::nullopt, { { "delivery", 1 }, { "interim", 0 } }, {}, 1 },
        { "strict echo: interim message, then the tagged answer",
          [](AskFixture& f, AskRequest&) {
              f.sim->onSend = [](SimBdk& s, const std::string& tag) {
                  s.bot("Working on it.");
                  s.bot(tag + " Done.");
              };
          },
          "answered", "Done.", std::nullopt, { { "delivery", 2 }, { "interim", 1 } }, {}, 1 },
        { "end mark alone says goodbye",
          [](AskFixture& f, AskRequest&) {
              f.sim->onSend = [](SimBdk& s, const std::string& tag) { s.bot(tag + " [end]"); };
          },
          "answered", std::string(en.goodbye), std::nullopt, { { "ended", true } }, {}, 1 },
        { "nothing speakable",
          [](AskFixture& f, AskRequest&) {
              f.sim->onSend = [](SimBdk& s, const std::string& tag) { s.bot(tag + " ```x = 1```"); };
          },
          "unspeakable", std::string(en.unspeakable), std::nullopt, {}, { "a_len" }, 1 },
        { "a script the voice cannot read",
          [](AskFixture& f, AskRequest&) {
              f.sim->onSend = [](SimBdk& s, const std::string& tag) { s.bot(tag + " Привет"); };
          },
          "unspeakable", std::string(en.wrongScript), "script", {}, {}, 1 },
        { "grant withdrawn after the answer",
          [](AskFixture&, AskRequest& r) {
              auto calls = std::make_shared<int>(0);
              r.stillGranted = [calls] { return grantOnce(calls); };
          },
          "revoked", std::string(en.botNotConfigured), std::nullopt, { { "phase", "after-reply" } }, {}, 1 },
        { "the bot spoke between the baseline and the question",
          [](AskFixture& f, AskRequest&) {
              f.sim->beforeSend = [sim = f.sim.get()](int) -> asio::awaitable<void> {
                  sim->bot("Unprompted.");
                  co_return;
              };
          },
          "refused", std::string(en.refused), "O3", {}, { "interim" }, 1 },
        { "a stranger spoke after the question",
          [](AskFixture& f, AskRequest&) {
              f.sim->onSend = [](SimBdk& s, const std::string&) { s.append("message", "user", "someone else"); };
          },
          "refused", std::string(en.refused), "O2", {}, {}, 1 },
        { "unproved reply and an idle bot",
          [](AskFixture& f, AskRequest&) {
              f.sim->onSend = [](SimBdk& s, const std::string&) { s.bot("Not tagged."); };
          },
          "refused", std::string(en.refused), "O5", { { "end", "idle" }, { "interim", 1 }, { "turns", "III" } }, {}, 1 },
        { "a failed poll is passed over",
          [](AskFixture& f, AskRequest&) {
              f.sim->beforeGet = [](int call) -> asio::awaitable<void> {
                  if (call == 2)
                      throw BdkError("GET /x failed", BdkError::Kind::upstream, 500);
                  co_return;
              };
          },
          "answered", "Fine.", std::nullopt, { { "poll_errors", 1 } }, {}, 1 },
        { "key refused while polling",
          [](AskFixture& f, AskRequest&) {
              f.sim->beforeGet = [](int call) -> asio::awaitable<void> {
                  if (call == 2)
                      throw BdkError("GET /x failed", BdkError::Kind::auth, 401);
                  co_return;
              };
          },
          "auth-failed", std::string(en.authFailed), std::nullopt, { { "phase", "sent" } }, { "poll_errors" }, 1 },
    });
}

// The bot answers with `text`; the question carries `redact`, and the English spoken limit is `limit`.
std::function<void(AskFixture&, AskRequest&)> answering(std::string text, std::vector<std::string> redact = {},
                                                        std::optional<std::int64_t> limit = std::nullopt)
{
    return [text, redact, limit](AskFixture& f, AskRequest& r) {
        r.redact = redact;
        if (limit) {
            SettingsPatch settings;
            settings.maxSpokenChars = SpokenLimits { { "en", *limit } };
            f.writeConfig(settings);
        }
        test::answerTagged(*f.sim, text);
    };
}

// The session's key is "sk-test-key-0123456789". Speech cleaning strips marks and foreign runs, which
// join the pieces of a secret written around them; none of it may be spoken.
TEST(AskWorker, SecretsJoinedBySpeechCleaningAreNotSpoken)
{
    const std::optional<std::string> none;
    runCases({
        { "emphasis marks inside", answering("Your key is sk-test-*key*-0123456789 now."), "answered", "Your key is  now.",
          none, {}, {}, 1 },
        { "a zero-width joiner inside", answering("Key sk-test-\u200Dkey-0123456789"), "answered", "Key", none, {}, {}, 1 },
        { "a variation selector inside", answering("Key sk-test-key\uFE0F-0123456789 here"), "answered", "Key  here", none,
          {}, {}, 1 },
        { "a foreign letter inside", answering("Your key is sk-test-\u0434key-0123456789 now"), "answered",
          "Your key is  now", "script-partial", {}, {}, 1 },
        { "a redacted secret whose own marks are stripped", answering("Token tok_en*_value_1234 end", { "tok_en_value_1234" }),
          "answered", "Token  end", none, {}, {}, 1 },
        { "a secret across the cut", answering("Key: sk-test-*key-0123456789* and more words after it", {}, 20), "answered",
          "Key:  and more words…", none, {}, {}, 1 },
        { "nothing but the secret", answering("sk-test-**key**-0123456789"), "unspeakable", std::string(en.unspeakable),
          none, {}, { "a_len" }, 1 },
    });
}

// A voice does not sound default-ignorable characters, so a secret split by them is heard whole;
// such characters in a text without a secret stay as they are.
TEST(AskWorker, SecretsSplitByUnsoundedCharactersAreNotSpoken)
{
    const std::optional<std::string> none;
    std::vector<Case> cases;
    for (const char* between : { "\u00AD", "\u200B", "\u200C", "\u200E", "\u200F", "\u2066\u2069", "\u2060",
                                 "\u034F", "\uFE0E", "\u00AD\u200B\u200C" }) {
        cases.push_back({ between, answering("Key sk-test-" + std::string(between) + "key-0123456789 here."), "answered",
                          "Key  here.", none, {}, {}, 1 });
    }
    cases.push_back({ "in a redacted secret", answering("Token tok\u200Ben_value_1234", { "tok_en_value_1234" }),
                      "answered", "Token", none, {}, {}, 1 });
    cases.push_back({ "no secret", answering("Soft\u00ADly, zero\u200Bwidth."), "answered", "Soft\u00ADly, zero\u200Bwidth.",
                      none, {}, {}, 1 });
    runCases(cases);
}

// A huge spoken-length setting is bounded, so that it cannot make every answer cost its whole length.
TEST(AskWorker, SpokenLimitIsBounded)
{
    const std::string words = std::string(Speech::maxSpokenLimit + 5000, 'a');
    runCases({
        { "a setting of 10^12", answering(words, {}, 1'000'000'000'000), "answered",
          std::string(Speech::maxSpokenLimit, 'a') + "…", std::nullopt, {}, {}, 1 },
        { "a setting of 0 keeps one character", answering("Hello", {}, 0), "answered", "H…", std::nullopt, {}, {}, 1 },
    });
}

// The caller hangs up just after the given history read (numbered from 1) has come back, before
// the worker has gone on with its page.
void hangUpAfterRead(AskFixture& f, AskRequest& r, int call)
{
    r.signal = std::make_shared<CancelSignal>();
    f.sim->beforeGet = [signal = r.signal, call](int n) -> asio::awaitable<void> {
        if (n == call)
            asio::post(co_await asio::this_coro::executor, [signal] { signal->cancel(); });
    };
}

// The budget and the caller's hang-up, by where the worker notices them.
TEST(AskWorker, BudgetAndHangUp)
{
    auto budget = [](AskFixture& f, std::int64_t ms) {
        SettingsPatch s;
        s.answerBudgetMs = ms;
        f.writeConfig(s);
    };
    auto hangUpAfter = [](AskFixture& f, AskRequest& r, std::int64_t ms) {
        r.signal = std::make_shared<CancelSignal>();
        asio::co_spawn(f.ctx, [signal = r.signal, ms]() -> asio::awaitable<void> {
            co_await Pause::forMs(ms);
            signal->cancel();
        }, asio::detached);
    };
    runCases({
        { "budget runs out while a busy bot is awaited",
          [&](AskFixture& f, AskRequest& r) {
              budget(f, 150);
              f.sim->turn = test::busyTurn();
              r.waitIdleMs = 10000;
          },
          "not-sent:deadline", std::string(en.notSent), std::nullopt, {}, { "sent_ms", "idle_wait_ms" }, 0 },
        { "budget of zero", [&](AskFixture& f, AskRequest&) { budget(f, 0); }, "not-sent:deadline",
          std::string(en.notSent), std::nullopt, {}, {}, 0 },
        { "budget runs out during a stalled send",
          [&](AskFixture& f, AskRequest&) {
              budget(f, 150);
              f.sim->beforeSend = [](int) { return Pause::forMs(5000); };
          },
          "no-reply:deadline", en.noReplyInTime("Kim"), std::nullopt, {}, { "sent_ms" }, 1 },
        { "budget runs out with no reply",
          [&](AskFixture& f, AskRequest&) {
              budget(f, 150);
              f.sim->onSend = nullptr;
          },
          "no-reply:deadline", en.noReplyInTime("Kim"), std::nullopt, {}, {}, 1 },
        { "budget runs out after an interim message",
          [&](AskFixture& f, AskRequest&) {
              budget(f, 200);
              f.sim->onSend = [](SimBdk& s, const std::string&) {
                  s.bot("Still thinking.");
                  s.turn = test::busyTurn();
              };
          },
          "refused", std::string(en.refused), "O5", { { "end", "deadline" }, { "interim", 1 } }, {}, 1 },
        { "huge timer settings neither overflow nor fire early",
          [&](AskFixture& f, AskRequest& r) {
              SettingsPatch s;
              s.answerBudgetMs = INT64_MAX;
              s.pollMs = INT64_MAX;
              f.writeConfig(s);
              f.sim->turn = test::busyTurn();
              r.waitIdleMs = INT64_MAX;
              hangUpAfter(f, r, 80);
          },
          "not-sent:disconnect", std::string(en.notSent), std::nullopt, {}, {}, 0 },
        { "a negative poll interval polls without pause",
          [&](AskFixture& f, AskRequest&) {
              SettingsPatch s;
              s.pollMs = -5;
              f.writeConfig(s);
          },
          "answered", "Fine.", std::nullopt, {}, {}, 1 },
        { "caller hangs up while a busy bot is awaited",
          [&](AskFixture& f, AskRequest& r) {
              f.sim->turn = test::busyTurn();
              r.waitIdleMs = 10000;
              hangUpAfter(f, r, 80);
          },
          "not-sent:disconnect", std::string(en.notSent), std::nullopt, {}, {}, 0 },
        { "caller hangs up during a stalled page read",
          [&](AskFixture& f, AskRequest& r) {
              f.sim->beforeGet = [](int) { return Pause::forMs(5000); };
              hangUpAfter(f, r, 80);
          },
          "not-sent:disconnect", std::string(en.notSent), std::nullopt, {}, {}, 0 },
        { "caller hangs up while the answer is awaited",
          [&](AskFixture& f, AskRequest& r) {
              f.sim->onSend = [](SimBdk& s, const std::string&) {
                  s.bot("Still thinking.");
                  s.turn = test::busyTurn();
              };
              hangUpAfter(f, r, 120);
          },
          "no-reply:disconnect", en.noReplyInTime("Kim"), std::nullopt, {}, {}, 1 },
        // Calls: 1 the baseline, 2 and 3 the poll that reads the answer and then the end.
        { "caller hangs up as the answer's last page comes in",
          [&](AskFixture& f, AskRequest& r) { hangUpAfterRead(f, r, 3); }, "answered", "Fine.", std::nullopt, {}, {}, 1 },
        { "caller hangs up as the answer's last page comes in, grant checked after",
          [&](AskFixture& f, AskRequest& r) {
              hangUpAfterRead(f, r, 3);
              r.stillGranted = []() -> asio::awaitable<bool> { co_return true; };
          },
          "answered", "Fine.", std::nullopt, {}, {}, 1 },
        { "caller hangs up as the answer's first page comes in",
          [&](AskFixture& f, AskRequest& r) { hangUpAfterRead(f, r, 2); }, "no-reply:disconnect",
          en.noReplyInTime("Kim"), std::nullopt, {}, {}, 1 },
    });
}

// A hang-up that comes with the baseline's last page is noticed at the next wait: the key is still
// reported as working and the position read is still stored.
TEST(AskWorker, HangUpWithTheBaselineKeepsWhatWasRead)
{
    AskFixture f;
    f.writeCursor();
    f.sim->bot("Said before.");
    AskRequest r = AskFixture::request();
    hangUpAfterRead(f, r, 2); // the baseline: page 1 holds the old entry, page 2 is the end
    const AskResult res = f.ask(r);
    EXPECT_EQ(res.outcome, "not-sent:disconnect");
    EXPECT_EQ(f.sim->sends, 0);
    EXPECT_TRUE(res.timings.contains("baseline_ms"));
    EXPECT_EQ(f.credentialReports, (std::vector<std::pair<std::int64_t, bool>> { { 3, true } }));
    ASSERT_TRUE(f.storedCursor());
    EXPECT_EQ(f.storedCursor()->cursor, f.sim->lastUpdated());
}

// Polls come every pollMs, and at twice that once the question has run for 10 s.
TEST(AskWorker, PollsSlowDownAfterTenSeconds)
{
    AskFixture f;
    f.writeCursor();
    SettingsPatch s;
    s.pollMs = 300;
    s.answerBudgetMs = 12500;
    f.writeConfig(s);
    f.sim->onSend = nullptr; // the bot never answers
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::int64_t> readsAt;
    f.sim->beforeGet = [&](int) -> asio::awaitable<void> {
        readsAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        co_return;
    };
    EXPECT_EQ(f.ask(AskFixture::request()).outcome, "no-reply:deadline");
    int fastEarly = 0;
    int slowLate = 0;
    for (std::size_t i = 1; i < readsAt.size(); ++i) {
        const std::int64_t gap = readsAt[i] - readsAt[i - 1];
        if (readsAt[i - 1] < 9500 && gap >= 250 && gap < 590)
            ++fastEarly;
        if (readsAt[i - 1] > 10200) {
            EXPECT_GE(gap, 595) << "read at " << readsAt[i - 1];
            ++slowLate;
        }
    }
    EXPECT_GE(fastEarly, 10);
    EXPECT_GE(slowLate, 2);
}

// A poll's own time does not push the later polls back: each is due one interval after the one
// before. A poll slower than the interval is followed at once, never sooner; none comes closer to
// the one before than an interval (less the millisecond allowed for a late timer).
TEST(AskWorker, PollsKeepTheirPace)
{
    AskFixture f;
    f.writeCursor();
    SettingsPatch s;
    s.pollMs = 200;
    s.answerBudgetMs = 2300;
    f.writeConfig(s);
    f.sim->onSend = nullptr; // the bot never answers
    const auto start = std::chrono::steady_clock::now();
    // The first poll after the send reads two pages (the question, then nothing); every later one, one.
    std::vector<std::int64_t> readsAt;
    f.sim->beforeGet = [&](int) -> asio::awaitable<void> {
        if (f.sim->sends == 0)
            co_return;
        readsAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        co_await Pause::forMs(readsAt.size() == 5 ? 320 : 80);
    };
    EXPECT_EQ(f.ask(AskFixture::request()).outcome, "no-reply:deadline");
    ASSERT_GE(readsAt.size(), 7u);
    std::vector<std::int64_t> pollsAt { readsAt[0] };
    pollsAt.insert(pollsAt.end(), readsAt.begin() + 2, readsAt.end());
    int onPace = 0;
    for (std::size_t i = 1; i < pollsAt.size(); ++i) {
        const std::int64_t gap = pollsAt[i] - pollsAt[i - 1];
        EXPECT_GE(gap, 198) << "poll " << i;
        if (i == 4) // after the slow one
            EXPECT_GE(gap, 320);
        else if (gap < 270) // 280 or more when every poll's time is added to the interval
            ++onPace;
    }
    EXPECT_GE(onPace, 3);
}

// A baseline of many pages is not held while the question waits for its answer.
TEST(AskWorker, TheBaselineIsNotHeldWhileWaiting)
{
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
    };
    if (inUse() == 0)
        GTEST_SKIP() << "heap figures are not kept by this allocator (sanitizer build)";
    AskFixture f;
    f.writeCursor();
    for (int i = 0; i < 900; ++i)
        f.sim->bot(std::string(2000, 'x'));
    test::answerTagged(*f.sim, "Fine.");
    std::int64_t waiting = -1;
    f.sim->beforeGet = [&](int) -> asio::awaitable<void> {
        if (f.sim->sends > 0 && waiting < 0)
            waiting = inUse();
        co_return;
    };
    const std::int64_t before = inUse();
    EXPECT_EQ(f.ask(AskFixture::request()).outcome, "answered");
    // Held, the baseline's entries would be about 1.8 MB.
    EXPECT_LT(waiting - before, 200 * 1024);
}

// A poll that fails half-way has appended the pages it read; the next poll reads them again. An
// answer made of an interim line and the tagged line in one group must still be accepted.
TEST(AskWorker, PagesOfAFailedPollAreNotHeldTwice)
{
    AskFixture f;
    f.writeCursor();
    f.sim->pageSize = 1;
    f.sim->onSend = [](SimBdk& s, const std::string& tag) {
        s.bot("Working on it.");
        s.bot(tag + " Done.", true);
    };
    // Call 1 is the baseline; polls read three pages each (two entries, then the empty end).
    f.sim->beforeGet = [](int call) -> asio::awaitable<void> {
        if (call == 5)
            throw BdkError("GET /x failed", BdkError::Kind::network);
        co_return;
    };
    f.writeConfig();
    const AskResult r = f.ask(AskFixture::request());
    EXPECT_EQ(r.outcome, "answered");
    EXPECT_EQ(r.text, "Done.");
    EXPECT_EQ(r.timings.at("poll_errors"), 1);
}

// More pages than one poll may read arrive after the answer, between two polls: the failed poll keeps
// what it read and its place, so the next one reads on from there and the answer is decided.
TEST(AskWorker, AnAnswerFollowedByMorePagesThanAPollReadsIsReached)
{
    AskFixture f;
    f.writeCursor();
    SettingsPatch settings;
    settings.answerBudgetMs = 5000;
    f.writeConfig(settings);
    f.sim->pageSize = 50;
    f.sim->onSend = [](SimBdk& s, const std::string& tag) {
        s.bot(tag + " Fine.");
        for (int i = 0; i < 300; ++i)
            s.append("tool-call", std::nullopt, "step " + std::to_string(i));
    };
    const AskResult r = f.ask(AskFixture::request());
    EXPECT_EQ(r.outcome, "answered");
    EXPECT_EQ(r.text, "Fine.");
    EXPECT_EQ(r.timings.at("poll_errors"), 1);
    // The baseline, a poll of five pages that failed, then the last two pages and the empty end.
    EXPECT_EQ(f.sim->gets, 1 + 5 + 3);
    EXPECT_EQ(f.storedCursor()->cursor, f.sim->lastUpdated());
}

// A stalled call that ignores cancellation does not hold the question past its budget.
TEST(AskWorker, ACancelledQuestionDoesNotWaitForItsCall)
{
    AskFixture f;
    f.writeCursor();
    SettingsPatch s;
    s.answerBudgetMs = 100;
    f.writeConfig(s);
    f.sim->beforeGet = [](int) -> asio::awaitable<void> {
        // A timer the question's cancellation cannot reach.
        auto ex = co_await asio::this_coro::executor;
        auto signal = std::make_shared<CancelSignal>();
        co_await signal->sleep(1500);
        (void)ex;
    };
    f.make();
    const auto start = std::chrono::steady_clock::now();
    AskResult r;
    auto one = [&]() -> asio::awaitable<void> {
        r = co_await f.service->ask(AskFixture::request());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
    };
    runBlocking(f.ctx, one());
    EXPECT_EQ(r.outcome, "not-sent:deadline");
    EXPECT_LT(r.timings.at("total_ms"), 600);
}

} // namespace
} // namespace velmora
