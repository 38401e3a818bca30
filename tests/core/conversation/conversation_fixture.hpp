/*
 * Runs a conversation service on its own io_context and supplies what the service calls out to:
 * asking a bot, checking a grant, reading the clock, and listing or pinning bots. A test sets
 * plain fields to script those calls, builds a step with plain or entryStep, sends it, and then
 * reads the recorded calls and log events. The callbacks and the entry context point back at the
 * fixture, so it must outlive any step still running on it.
 */
#pragma once

#include <cctype>
#include <map>
#include <ostream>
#include <variant>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/cancel_signal.hpp"
#include "core/async/core_loop.hpp"
#include "core/async/wait_time.hpp"
#include "core/conversation/conversation_service.hpp"
#include "support/loop_driver.hpp"

namespace velmora {

// Readable failures for log events.
inline void PrintTo(const LogField& field, std::ostream* os)
{
    std::visit([os](const auto& v) { *os << v; }, field.value());
}

} // namespace velmora

namespace velmora::test {

inline AskResult askResult(std::string text, std::string outcome = "answered", bool ended = false)
{
    AskResult r;
    r.text = std::move(text);
    r.outcome = std::move(outcome);
    // The timing is fixed so that two results with the same text, outcome and end flag compare
    // equal when a test matches a whole activity.
    r.timings = {{"total_ms", 5}};
    r.ended = ended;
    return r;
}

inline EntryChoice choice(std::string name, std::vector<std::string> aliases = {})
{
    // The key is copied before name is moved from: "Alpha" gives the key "alpha", the session
    // "s-alpha" and the name "Alpha".
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return EntryChoice{key, "s-" + key, std::move(name), std::move(aliases)};
}

// A conversation service on a private loop, with a scripted ask function, grant check and entry
// context that record how they were called.
struct ConversationFixture {
    // Declared first and so destroyed last, after the service that was given its executor.
    asio::io_context ctx;
    double now = 1'000'000;
    std::vector<LogEvent> events;

    // The ask function: records each request, waits for the gate when one is set, then answers.
    std::vector<AskRequest> asked;
    std::function<AskResult(const AskRequest&)> answer = [](const AskRequest&) { return askResult("Sunny."); };
    bool askThrows = false;
    // Null lets the ask answer without waiting; once set, it holds the ask open until the test
    // calls cancel.
    std::shared_ptr<CancelSignal> askGate;

    bool grant = true;
    int grantChecks = 0;
    std::vector<BotGrant> grantsChecked;
    std::int64_t followup = 0;

    // The entry context: the token's bots, the pins refused.
    std::vector<EntryChoice> bots;
    std::set<std::string> refusedPins;
    std::vector<std::string> pins;
    int choiceCalls = 0;

    std::shared_ptr<ConversationService> service;

    ConversationFixture()
    {
        ConversationService::Options o;
        o.ask = [this](AskRequest r) { return fakeAsk(std::move(r)); };
        o.log = [this](LogEvent e) { events.push_back(std::move(e)); };
        o.now = [this] { return now; };
        o.followupIdleMs = [this] { return followup; };
        // The grant is noted when the check is requested, whereas grantChecks goes up when the
        // returned coroutine runs.
        o.stillGranted = [this](std::string, BotGrant g) {
            grantsChecked.push_back(std::move(g));
            return fakeGrant();
        };
        service = ConversationService::create(ctx.get_executor(), std::move(o));
    }

    asio::awaitable<AskResult> fakeAsk(AskRequest r)
    {
        // Recorded before the gate, so a test can see that the bot was asked while the answer is
        // still held back.
        asked.push_back(r);
        if (askGate)
            co_await askGate->sleep(WaitTime::maxMs);
        // Read after the gate, as answer is, so a test may still change the outcome while the ask
        // is waiting.
        if (askThrows)
            throw std::runtime_error("ask failed");
        co_return answer(asked.back());
    }

    asio::awaitable<bool> fakeGrant()
    {
        ++grantChecks;
        co_return grant;
    }

    asio::awaitable<std::vector<EntryChoice>> fakeChoices()
    {
        ++choiceCalls;
        co_return bots;
    }

    asio::awaitable<bool> fakePin(BotGrant g)
    {
        pins.push_back(g.key);
        co_return !refusedPins.contains(g.key);
    }

    EntryContext entry()
    {
        return EntryContext{[this] { return fakeChoices(); }, [this](BotGrant g) { return fakePin(std::move(g)); }};
    }

    // Uses one fixed bot, session and token, so a step matches a run opened the same way until a
    // test changes one of these fields.
    static ConversationStep plain(std::string run, std::int64_t step, std::string text = "")
    {
        ConversationStep s;
        s.run = std::move(run);
        s.step = step;
        s.text = std::move(text);
        s.botKey = "kim";
        s.sessionId = "77";
        s.tokenId = "tok";
        s.last = 10;
        s.redact = {"secret-token"};
        return s;
    }

    ConversationStep entryStep(std::string run, std::int64_t step, std::string text = "")
    {
        ConversationStep s = plain(std::move(run), step, std::move(text));
        // An entry step names no bot or session; it carries the context through which bots are
        // listed and pinned.
        s.botKey.reset();
        s.sessionId.reset();
        s.entry = entry();
        return s;
    }

    // Drives the loop until the step is done, so it would not return while an uncancelled gate
    // holds the ask; tests with a gate spawn the step instead.
    StepReply send(ConversationStep s) { return runBlocking(ctx, service->step(std::move(s))); }

    // Opens a plain run and gives its id.
    std::string openPlain(std::int64_t last = 10, std::string prompt = "What's up?")
    {
        ConversationStep s = plain("", 0);
        s.last = last;
        s.prompt = std::move(prompt);
        return send(s).response.run;
    }

    std::string openEntry(std::int64_t last = 10)
    {
        ConversationStep s = entryStep("", 0);
        s.last = last;
        return send(s).response.run;
    }

    // Gives a copy that later steps do not change. The run must be in the store, as the lookup
    // result is dereferenced directly.
    ConversationRunState state(const std::string& run) { return *service->runs().state(run); }
};

} // namespace velmora::test
