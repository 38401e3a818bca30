/*
 * Tests how a bot session is looked up by name and how its history is first read. Most cases use
 * ScriptedClient, which replays a session and pages set by the test and records the cursors asked
 * for; the last test sends the same read through the HTTP client to a fake server. runBlocking
 * drives each coroutine on a local io_context and lets its exceptions out to the test. Besides
 * results, the tests pin the page cap, the time limit and the end of requests after it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/async/core_loop.hpp"
#include "core/bot/bots.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "core/bot/history.hpp"
#include "core/store/seq.hpp"
#include "support/fake_bdk.hpp"

using namespace velmora;

namespace {

// A client whose session and pages are set by the test; pages are served in order.
class ScriptedClient : public BdkClient {
public:
    NamedSession session;
    std::vector<HistoryPage> pages;
    // One element per getEntries call, so its size is both the request count and the position in
    // pages.
    std::vector<std::string> cursors;
    int pageDelayMs = 0;

    asio::awaitable<NamedSession> getOrCreateSession(std::string) override { co_return session; }

    asio::awaitable<HistoryPage> getEntries(std::string, std::string after) override
    {
        // Recorded before the delay, so a request still waiting when the time limit strikes is
        // counted too.
        cursors.push_back(after);
        if (pageDelayMs > 0) {
            asio::steady_timer t(co_await asio::this_coro::executor, std::chrono::milliseconds(pageDelayMs));
            co_await t.async_wait(asio::use_awaitable);
        }
        // Worked out after the delay, which fits only a caller that asks for one page at a time;
        // overlapping calls would get the wrong page.
        const auto i = cursors.size() - 1;
        // Past the script, an empty page that repeats the caller's cursor marks the end of the
        // history, so the tests need not list it.
        co_return i < pages.size() ? pages[i] : HistoryPage { {}, after, {} };
    }

    asio::awaitable<SendResult> sendMessage(std::string, std::string, std::string) override { co_return SendResult {}; }
};

// Leaves the role unset, so in these tests only the kind tells a bot's entry from a user's.
Entry said(std::string seq, std::optional<std::string> text, std::string kind = "send-message")
{
    return Entry { std::move(seq), std::nullopt, std::move(kind), std::nullopt, std::move(text), std::nullopt };
}

} // namespace

TEST(ResolveByName, ChecksTheIdAndTellsAFreshSession)
{
    const double now = 1'800'000'000'000.0;
    struct Case {
        const char* name;
        NamedSession session;
        std::optional<Bots::Resolved> expected; // none: "unexpected bot id"
        // The clock is expected to be read only when the session has no history ("-1") and a
        // creation time is present; otherwise the answer does not depend on age.
        bool clockRead;
    };
    // The age limit is exclusive: 59999 ms is fresh and 60000 ms is not. A creation time in the
    // future gives a negative age and counts as fresh.
    const Case cases[] = {
        { "leading zeros kept", { "0042", {}, {}, "7" }, Bots::Resolved { "0042", false }, false },
        { "empty id", { "", {}, {}, {} }, std::nullopt, false },
        { "a letter", { "12a", {}, {}, {} }, std::nullopt, false },
        { "a leading blank", { " 12", {}, {}, {} }, std::nullopt, false },
        { "full-width digits", { "\xEF\xBC\x91\xEF\xBC\x92", {}, {}, {} }, std::nullopt, false },
        { "59999 ms old, no history", { "5", {}, now - 59999, "-1" }, Bots::Resolved { "5", true }, true },
        { "60000 ms old", { "5", {}, now - 60000, "-1" }, Bots::Resolved { "5", false }, true },
        { "created in the future", { "5", {}, now + 5000, "-1" }, Bots::Resolved { "5", true }, true },
        { "has history", { "5", {}, now - 1, "0" }, Bots::Resolved { "5", false }, false },
        { "no history seq", { "5", {}, now - 1, std::nullopt }, Bots::Resolved { "5", false }, false },
        { "no creation time", { "5", {}, std::nullopt, "-1" }, Bots::Resolved { "5", false }, false },
    };
    for (const auto& c : cases) {
        auto client = std::make_shared<ScriptedClient>();
        client->session = c.session;
        bool clockRead = false;
        asio::io_context ctx;
        // An asio awaitable does not start until it is run, so the lambda is called inside
        // runBlocking, while clockRead is still in scope.
        auto resolve = Bots::resolveByName(client, "Work", [&] {
            clockRead = true;
            return now;
        });
        if (c.expected) {
            EXPECT_EQ(runBlocking(ctx, std::move(resolve)), *c.expected) << c.name;
        } else {
            try {
                runBlocking(ctx, std::move(resolve));
                // Reached only when nothing was thrown, that is, when a bad id was accepted.
                ADD_FAILURE() << c.name;
            } catch (const BotSetupError& e) {
                EXPECT_STREQ(e.what(), "Vare Zid returned an unexpected bot id") << c.name;
            }
        }
        EXPECT_EQ(clockRead, c.clockRead) << c.name;
    }
}

TEST(ColdSync, LatestBotTextAndCounts)
{
    struct Case {
        const char* name;
        std::vector<HistoryPage> pages;
        ColdSync expected;
    };
    // The expected values are cursor, highest seq, pages, entries, turn and latest bot text. Pages
    // include the closing empty one: in the equal-seq case two scripted pages give 3, and the
    // cursor "5" comes from the page while the highest seq stays "4".
    const Case cases[] = {
        { "empty history", { HistoryPage { {}, "-1", Turn::idleNow } }, { "-1", "-1", 1, 0, Turn::idleNow, std::nullopt } },
        { "numeric, not text order",
          { HistoryPage { { said("10", "ten"), said("9", "nine") }, "10", {} }, HistoryPage { {}, "10", {} } },
          { "10", "10", 2, 2, {}, "ten" } },
        { "equal seq: the later delivered wins",
          { HistoryPage { { said("4", "first") }, "4", {} }, HistoryPage { { said("4", "second") }, "5", {} } },
          { "5", "4", 3, 2, {}, "second" } },
        { "blank or absent later texts are ignored; the kept text is untrimmed",
          { HistoryPage { { said("1", "  hi \n"), said("2", " \n\t"), said("3", std::nullopt) }, "3", {} } },
          { "3", "3", 2, 3, {}, "  hi \n" } },
        { "user messages never count as the bot's",
          { HistoryPage { { said("1", "bot"), said("2", "me", "message") }, "2", {} } }, { "2", "2", 2, 2, {}, "bot" } },
    };
    for (const auto& c : cases) {
        auto client = std::make_shared<ScriptedClient>();
        client->pages = c.pages;
        asio::io_context ctx;
        EXPECT_EQ(runBlocking(ctx, Bots::coldSync(client, "5", 500, 120000)), c.expected) << c.name;
        EXPECT_EQ(client->cursors.front(), "-1") << c.name;
    }
}

TEST(ColdSync, PageCapAndTimeLimit)
{
    auto client = std::make_shared<ScriptedClient>();
    for (int i = 1; i <= 4; ++i)
        client->pages.push_back(HistoryPage { { said(std::to_string(i), "x") }, std::to_string(i), {} });
    asio::io_context ctx;
    // Four pages with entries against a cap of 3, so the read must fail rather than return a
    // partial history.
    EXPECT_THROW(runBlocking(ctx, Bots::coldSync(client, "5", 3, 120000)), HistoryTooLongError);

    struct Case {
        std::int64_t timeoutMs;
        const char* seconds;
        int pageDelayMs;
        std::size_t requests; // made before the limit; none after it
    };
    // With 600 ms a page, requests start at 0, 600 and 1200 ms, and the limit at 1500 falls in the
    // third. The sentence rounds to whole seconds: 150 ms reads as 0 and 1500 ms as 2.
    for (const Case c : { Case { 150, "0", 100, 2 }, Case { 1500, "2", 600, 3 } }) {
        auto slow = std::make_shared<ScriptedClient>();
        slow->pages = client->pages;
        slow->pageDelayMs = c.pageDelayMs;
        const auto started = std::chrono::steady_clock::now();
        try {
            runBlocking(ctx, Bots::coldSync(slow, "5", 500, c.timeoutMs));
            ADD_FAILURE() << c.timeoutMs;
        } catch (const BotSetupError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("reading the session history took longer than ") + c.seconds + " s; try again later");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(c.timeoutMs + 500));
        // The abandoned read stops at its next page request.
        ctx.restart();
        ctx.run();
        EXPECT_EQ(slow->cursors.size(), c.requests) << c.timeoutMs;
    }
}

TEST(ColdSync, ReadsALongHistoryOverTheWire)
{
    asio::io_context ctx;
    test::FakeBdk fake;
    auto transport = std::make_shared<CurlTransport>(ctx);
    auto client = std::make_shared<HTTPBdkClient>("key-1", fake.baseURL(), transport, 10000);
    const std::string id = fake.createSession("Work");
    fake.setPageSize(7);
    for (int i = 0; i < 40; ++i) {
        fake.append(id, "message", "user", "question " + std::to_string(i));
        fake.append(id, "send-message", "assistant", "answer " + std::to_string(i));
        fake.append(id, "send-message", "assistant", "more " + std::to_string(i), true);
    }
    fake.append(id, "send-message", "assistant", "  last words \n");
    // The blank entry added next counts towards the entries and the cursor, yet the highest seq is
    // expected to stay at this one.
    const std::string lastSeq = fake.append(id, "message", "user", "thanks");
    fake.append(id, "send-message", "assistant", " \n", true);

    const ColdSync sync = runBlocking(ctx, Bots::coldSync(client, id, 500, 120000));
    const std::int64_t total = 40 * 3 + 3;
    EXPECT_EQ(sync.entryCount, total);
    // With 123 entries, (123 + 6) / 7 rounds up to 18 filled pages, and the empty one makes 19.
    EXPECT_EQ(sync.pages, (total + 6) / 7 + 1); // the last page is the empty one
    EXPECT_EQ(sync.cursor, std::to_string(total));
    EXPECT_EQ(sync.maxSeq, lastSeq);
    EXPECT_EQ(sync.latestBotText, "  last words \n");
    EXPECT_EQ(sync.turn, Turn::idleNow);
    const auto requests = fake.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target, std::string(test::FakeBdk::basePath) + "/" + id + "/entries?afterUpdatedSeq=-1");

    // Slow pages: the limit ends the read with its own sentence, on time.
    fake.inject({ .call = test::FakeBdk::Call::entries, .stall = std::chrono::milliseconds(400), .times = 100 });
    // 19 pages at 400 ms each would take about 7.6 s, so only the limit can end the read this
    // early; it falls during the third page.
    const auto started = std::chrono::steady_clock::now();
    try {
        runBlocking(ctx, Bots::coldSync(client, id, 500, 1000));
        ADD_FAILURE();
    } catch (const BotSetupError& e) {
        EXPECT_STREQ(e.what(), "reading the session history took longer than 1 s; try again later");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
}
