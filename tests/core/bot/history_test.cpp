/*
 * Drives syncToEnd and HeldEntries on in-memory data, with no network. The History helper scripts
 * one page per cursor, runs the coroutine to its end on a private loop, and logs both the cursors
 * asked for and the pages handed out, so a test can compare the result and the path that led to
 * it. The tests fix where a read stops, how maxSeq is raised from entries, how the page cap and
 * malformed numbers fail, and that a fetch error comes out as it was thrown. HeldEntries is
 * compared with a plain linear search on seeded random reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include <asio/io_context.hpp>

#include "core/async/core_loop.hpp"
#include "core/bot/history.hpp"
#include "core/store/seq.hpp"

using namespace velmora;

namespace {

// The initializer is positional, so it depends on the field order of Entry. The fields left empty
// make two calls with equal arguments give equal entries.
Entry entry(std::string seq, std::string kind = "send-message")
{
    return Entry { std::move(seq), std::nullopt, std::move(kind), std::nullopt, std::nullopt, std::nullopt };
}

// Pages by the cursor they answer; records every cursor asked for and every onEntries call.
struct History {
    // Read with at(): a cursor without a scripted page throws std::out_of_range and fails the
    // test.
    std::map<std::string, HistoryPage> pages;
    std::vector<std::string> asked;
    // One entry count per page; a page without entries adds a 0.
    std::vector<std::size_t> seen;

    SyncResult sync(std::string cursor, std::string maxSeq, std::int64_t maxPages)
    {
        // The loop is new on each call, but asked and seen stay in the object, so a second sync
        // appends to them.
        asio::io_context ctx;
        return runBlocking(ctx,
                           syncToEnd(std::move(cursor), std::move(maxSeq), maxPages,
                                     [this](const std::vector<Entry>& es) { seen.push_back(es.size()); },
                                     [this](std::string c) -> asio::awaitable<HistoryPage> {
                                         asked.push_back(c);
                                         co_return pages.at(c);
                                     }));
    }
};

} // namespace

TEST(SyncToEnd, FollowsTheCursorToTheEnd)
{
    struct Case {
        const char* name;
        std::map<std::string, HistoryPage> pages;
        std::string cursor, maxSeq;
        std::int64_t maxPages;
        std::vector<std::string> asked;
        std::string endCursor, endMaxSeq;
        std::size_t entries;
    };
    const Turn busy { JSONValue { false }, std::nullopt, std::nullopt };
    // In the three-page row maxSeq goes -1, 3, 8, and the entry count is 1 + 2 + 0 = 3 because the
    // repeated 3 is kept. Its cap of 3 is just enough, since the third page ends the read.
    const Case cases[] = {
        { "empty first page keeps the cursor and canonical maxSeq",
          { { "4", HistoryPage { {}, "9", busy } } }, "4", "007", 20, { "4" }, "4", "7", 0 },
        { "-0 is 0", { { "-1", HistoryPage { {}, "-1", {} } } }, "-1", "-0", 20, { "-1" }, "-1", "0", 0 },
        { "two pages, the second empty",
          { { "-1", HistoryPage { { entry("3"), entry("5") }, "5", {} } }, { "5", HistoryPage { {}, "5", {} } } },
          "-1", "-1", 20, { "-1", "5" }, "5", "5", 2 },
        { "three pages, an entry delivered twice stays twice",
          { { "-1", HistoryPage { { entry("3") }, "3", {} } },
            { "3", HistoryPage { { entry("3"), entry("8") }, "8", {} } },
            { "8", HistoryPage { {}, "8", {} } } },
          "-1", "-1", 3, { "-1", "3", "8" }, "8", "8", 3 },
        { "a page that leaves the cursor where it was ends the read",
          { { "5", HistoryPage { { entry("6") }, "5", {} } } }, "5", "5", 20, { "5" }, "5", "6", 1 },
        { "cursors compare as text",
          { { "5", HistoryPage { { entry("6") }, "05", {} } }, { "05", HistoryPage { {}, "05", {} } } },
          "5", "5", 20, { "5", "05" }, "05", "6", 1 },
        { "a known maxSeq above every entry stays",
          { { "1", HistoryPage { { entry("7") }, "1", {} } } }, "1", "9", 20, { "1" }, "1", "9", 1 },
        { "seq order is numeric and signed",
          { { "1", HistoryPage { { entry("-3"), entry("2"), entry("10") }, "1", {} } } }, "1", "-1", 20, { "1" }, "1",
          "10", 3 },
    };
    for (const auto& c : cases) {
        History h { c.pages, {}, {} };
        const auto r = h.sync(c.cursor, c.maxSeq, c.maxPages);
        EXPECT_EQ(h.asked, c.asked) << c.name;
        EXPECT_EQ(r.cursor, c.endCursor) << c.name;
        EXPECT_EQ(r.maxSeq, c.endMaxSeq) << c.name;
        EXPECT_EQ(r.entries.size(), c.entries) << c.name;
        // An empty closing page counts as a page and is handed out too.
        EXPECT_EQ(r.pages, static_cast<std::int64_t>(c.asked.size())) << c.name;
        EXPECT_EQ(h.seen.size(), c.asked.size()) << c.name;
    }
}

TEST(SyncToEnd, TurnIsTheLastPagesTurn)
{
    History h;
    h.pages["-1"] = HistoryPage { { entry("1") }, "1", Turn::idleNow };
    // The closing page has no turn, and that absence replaces the idleNow of the page before.
    h.pages["1"] = HistoryPage { {}, "1", std::nullopt };
    EXPECT_EQ(h.sync("-1", "-1", 5).turn, std::nullopt);

    h.pages["1"].turn = Turn::idleNow;
    EXPECT_EQ(h.sync("-1", "-1", 5).turn, Turn::idleNow);
}

TEST(SyncToEnd, PageCap)
{
    for (std::int64_t cap : { 0, -5 }) {
        History h;
        try {
            // No page is scripted, so a fetch would end in std::out_of_range rather than in the
            // expected error.
            h.sync("-1", "-1", cap);
            ADD_FAILURE() << cap;
        } catch (const HistoryTooLongError& e) {
            EXPECT_EQ(e.maxPages(), cap);
        }
        EXPECT_TRUE(h.asked.empty());
    }

    // The last allowed page still moves on: too long, even though the next page would be empty.
    History one;
    one.pages["-1"] = HistoryPage { { entry("1") }, "1", {} };
    one.pages["1"] = HistoryPage { {}, "1", {} };
    try {
        one.sync("-1", "-1", 1);
        ADD_FAILURE();
    } catch (const HistoryTooLongError& e) {
        EXPECT_STREQ(e.what(), "session history exceeds 1 pages; raise the page cap");
    }
    EXPECT_EQ(one.asked.size(), 1u);
    // With room for the empty second page the same history ends normally.
    EXPECT_EQ(one.sync("-1", "-1", 2).pages, 2);
}

TEST(SyncToEnd, MalformedSequenceNumbers)
{
    History h;
    EXPECT_THROW(h.sync("-1", "x", 0), SeqError); // checked before the cap
    EXPECT_TRUE(h.asked.empty());

    h.pages["-1"] = HistoryPage { { entry("1") }, "1", {} };
    // The bad number sits behind a good one on a later page, so checking only the first entry or
    // page would miss it.
    h.pages["1"] = HistoryPage { { entry("2"), entry("12a") }, "2", {} };
    EXPECT_THROW(h.sync("-1", "-1", 20), SeqError);
    EXPECT_EQ(h.seen, (std::vector<std::size_t> { 1, 2 })); // both pages were handed out before the failure
}

TEST(SyncToEnd, FetchFailurePassesUnchanged)
{
    asio::io_context ctx;
    struct Refused : Error {
        Refused() : Error("refused") {}
    };
    // The null callback is not reached: the fetch fails before a page exists.
    EXPECT_THROW(runBlocking(ctx, syncToEnd("-1", "-1", 3, nullptr,
                                            [](std::string) -> asio::awaitable<HistoryPage> {
                                                throw Refused();
                                                // Unreachable, but co_return makes the lambda a
                                                // coroutine, so the throw happens when it is awaited
                                                // and not when it is called.
                                                co_return HistoryPage {};
                                            })),
                 Refused);
}

// Held entries keep each distinct entry once in the order first read, exactly as a search of
// everything held would, on random reads full of repeats (the same entry read again, or one that
// differs from a held one in a single field).
TEST(HeldEntries, KeepEachDistinctEntryOnceInFirstReadOrder)
{
    std::mt19937 rng(29);
    // Gives 0 to n - 1 from the fixed seed, so a failing round can be repeated.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto randomEntry = [&] {
        Entry e = entry(std::to_string(pick(6)), pick(2) ? "send-message" : "message");
        if (pick(2))
            e.updatedSeq = std::to_string(pick(4));
        if (pick(2))
            e.role = pick(2) ? "user" : "assistant";
        // Lengths 0 to 2: a present but empty text occurs beside an absent one.
        if (pick(2))
            e.text = std::string(static_cast<std::size_t>(pick(3)), 'x');
        if (pick(3) == 0)
            e.createdAtMs = pick(2);
        return e;
    };
    for (int round = 0; round < 300; ++round) {
        HeldEntries held;
        std::vector<Entry> expected;
        // Runs 1 to 6 reads, each with 0 to 11 entries.
        for (int read = pick(6); read >= 0; --read) {
            std::vector<Entry> entries;
            for (int n = pick(12); n > 0; --n)
                entries.push_back(randomEntry());
            // The model has to read the entries before appendNew takes them by move.
            for (const auto& e : entries)
                if (std::find(expected.begin(), expected.end(), e) == expected.end())
                    expected.push_back(e);
            held.appendNew(std::move(entries));
        }
        ASSERT_EQ(held.entries(), expected) << "round " << round;
    }
}
