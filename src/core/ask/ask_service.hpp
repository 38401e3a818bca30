#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "core/ask/ask_run.hpp"
#include "core/ask/ask_types.hpp"
#include "core/bot/bdk_client.hpp"
#include "core/async/cancel_signal.hpp"
#include "core/store/log.hpp"

namespace velmora {

namespace AskWorker {
struct Input;
}
class ConfigStore;
class StateStore;
struct Bot;

// Answers spoken questions; lives on the core thread and is always owned by a shared_ptr, which
// its detached work (cursor writes, after-answer traces) holds until it ends.
class AskService : public std::enable_shared_from_this<AskService> {
public:
    using Run = AskRun;

    struct TraceIdle {
        std::int64_t maxMs = 30000; // below 1: no trace
        std::int64_t everyMs = 1000;
    };

    using SessionProvider = std::function<asio::awaitable<std::optional<BdkSession>>()>;
    using OnCredential = velmora::OnCredential;
    using WriteCursor = std::function<asio::awaitable<void>(std::string key, std::string cursor, std::string maxSeq,
                                                            std::string sessionId)>;

    struct Options {
        std::shared_ptr<ConfigStore> config;
        std::shared_ptr<StateStore> state;
        SessionProvider bdk;
        LogFn log;
        std::int64_t warmMaxPages = 20;
        TraceIdle traceIdle;
        OnCredential onCredential;
        WriteCursor writeCursor; // replaces the state store as the cursor target when set
    };

    // `executor` is the core loop's: every operation of the service runs there.
    static std::shared_ptr<AskService> create(asio::any_io_executor executor, Options options);

    // Never fails: every failure is an outcome. The stores are read only once the result is awaited.
    asio::awaitable<AskResult> ask(AskRequest request);

    // Ends every after-answer trace; traces are not started any more after it.
    void stop();
    // Returns when every cursor write queued so far, and every trace stopped so far, has ended.
    asio::awaitable<void> flush();

    // Queues one cursor write behind the earlier ones and returns at once.
    void persistCursor(const Bot& bot, Position position);
    // Starts watching the session until the bot is idle (or maxMs passes, or it is superseded).
    void traceTail(const Bot& bot, std::string requestId, Position from, std::shared_ptr<BdkClient> client);

    // For tests: session ids under way, running traces.
    bool isInFlight(const std::string& sessionId) const { return inFlight_.contains(sessionId); }
    std::size_t tailCount() const { return tails_.size(); }

private:
    AskService(asio::any_io_executor executor, Options options);
    // The question's worker input, or none and the refusal's result; refreshes the stores first.
    std::shared_ptr<AskWorker::Input> admit(AskRequest& request, std::unique_ptr<AskResult>& refusal, std::int64_t& budgetMs);
    asio::awaitable<AskResult> askHeld(std::unique_ptr<AskRequest> request);
    // The question's session from the provider.
    asio::awaitable<void> takeSession(AskWorker::Input& in);
    // Moves into the input what the worker needs of the request, and the secrets.
    static void takeRequest(AskWorker::Input& in, AskRequest& request);
    // After the worker's result: the bot is free again, its cursor is queued, a trace may start.
    void settle(const AskWorker::Input& in, bool answered);
    void queueCursor(const std::string& key, const std::string& sessionId, Position position);
    void startTrace(const std::string& key, const std::string& sessionId, std::string requestId, Position from,
                    std::shared_ptr<BdkClient> client);
    void endTail(const std::string& sessionId, const std::shared_ptr<CancelSignal>& signal);

    asio::any_io_executor executor_;
    Options opt_;
    std::set<std::string> inFlight_;
    std::map<std::string, std::shared_ptr<CancelSignal>> tails_;
    // Fired when the newest queued cursor write has ended.
    std::shared_ptr<CancelSignal> persisting_;
    // One "ended" signal per running trace.
    std::map<std::uint64_t, std::shared_ptr<CancelSignal>> traces_;
    std::uint64_t nextTrace_ = 0;
    bool stopped_ = false;
};

} // namespace velmora
