#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "core/ask/ask_types.hpp"
#include "core/conversation/conversation_types.hpp"
#include "core/store/log.hpp"
#include "core/store/token_record.hpp"

namespace velmora {

struct Messages;
class ChooserTables;

// Answers the steps of conversation and entry Shortcuts: one question to the bot per turn, a bot
// chosen by voice for entry runs, a retried step answered with the reply already made. Lives on
// the core thread and is always owned by a shared_ptr, which each step's work holds until it ends.
class ConversationService : public std::enable_shared_from_this<ConversationService> {
public:
    using RunState = ConversationRunState;
    using Phase = ConversationPhase;
    using Runs = ConversationRuns;
    // Asks one question; the ask service never fails, another function may.
    using AskFn = std::function<asio::awaitable<AskResult>(AskRequest)>;
    using StillGranted = std::function<asio::awaitable<bool>(std::string tokenId, BotGrant grant)>;

    struct Options {
        AskFn ask;
        LogFn log;
        std::function<double()> now;               // ms since 1970; default the wall clock
        std::function<std::int64_t()> followupIdleMs; // default always 0
        StillGranted stillGranted;                 // default always true
        // Threads that may block (the worker pool): when set, the bot chooser's tables are built there
        // as the service starts, and entry steps wait for them on the loop.
        asio::any_io_executor workers;
    };

    static std::shared_ptr<ConversationService> create(asio::any_io_executor executor, Options options);

    // Never fails: every problem becomes a spoken reply.
    asio::awaitable<StepReply> step(ConversationStep s);
    // The opening of a run (step 0).
    asio::awaitable<StepReply> start(ConversationStep s);
    // The response of `step` without the activity.
    asio::awaitable<LoopResponse> handle(ConversationStep s);

    Runs& runs() { return *runs_; }

private:
    ConversationService(asio::any_io_executor executor, Options options);

    asio::awaitable<StepReply> later(ConversationStep s);
    asio::awaitable<StepReply> work(ConversationStep s, RunState st, std::int64_t followup);
    asio::awaitable<StepReply> askTurn(ConversationStep s, RunState st, std::int64_t followup);
    StepReply close(const ConversationStep& s, const RunState& st, std::string_view reason);
    // Whether the token still holds the bot of its run (true for a run without a bot or no run).
    asio::awaitable<bool> granted(std::string run, std::string tokenId);
    asio::awaitable<bool> stillGranted(std::string tokenId, BotGrant grant);
    StepReply revoked(const ConversationStep& s);
    void log(LogEvent event) const;

    Options opt_;
    std::shared_ptr<Runs> runs_;
    std::shared_ptr<ChooserTables> chooser_;
};

} // namespace velmora
