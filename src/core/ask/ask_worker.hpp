#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/ask/ask_run.hpp"
#include "core/ask/ask_types.hpp"
#include "core/ask/messages.hpp"
#include "core/store/style_hint.hpp"
#include "core/bot/entries.hpp"
#include "core/store/log.hpp"

// The body of one admitted question: baseline read, wait for a busy bot, send, wait for the tagged
// answer, clean it. Every path ends in exactly one closing step, which logs "ask" and builds the result.
namespace velmora::AskWorker {

inline constexpr int sendRetries = 4;       // at most 5 sends
inline constexpr int readRetries = 3;       // at most 4 reads of a page before the send
inline constexpr std::int64_t retryStepMs = 200;
inline constexpr std::int64_t pollMaxPages = 5;
inline constexpr std::int64_t slowAfterMs = 10000; // then polls come at twice pollMs
inline constexpr int idlePollsToEnd = 2;

// The bot as the worker needs it.
struct Target {
    std::string name;
    std::string sessionId;
    bool strictEcho = true;
    StyleHint style;
};

// What the worker reads of the question's request.
struct Asked {
    std::string botKey;
    ReplyLang lang = ReplyLang::en;
    bool test = false;
    std::optional<int> turn;
    std::int64_t waitIdleMs = 0;
    std::function<asio::awaitable<bool>()> stillGranted;
};

// Everything fixed for one question.
struct Input {
    Asked request;
    std::string question; // trimmed
    std::string requestId;
    std::shared_ptr<AskRun> run;
    std::shared_ptr<TurnsBox> turns;
    std::shared_ptr<Flag> flag;
    std::optional<BdkSession> session;
    const Messages* messages = nullptr;
    Target bot;
    std::int64_t warmMaxPages = 20;
    // The service's own, which outlives the question; may be null.
    const OnCredential* onCredential = nullptr;
    std::int64_t pollMs = 500;
    std::int64_t maxSpoken = 600;
    std::vector<std::string> secrets;
    // For the closing step: the service's own, or null.
    const LogFn* log = nullptr;
    std::chrono::steady_clock::time_point askStart;
    std::int64_t qLen = 0;
};

// How a question ends; `extra` log fields replace fields of the same name.
struct Ending {
    Ending(std::string outcome_, std::string text_, std::optional<std::string> reason_ = std::nullopt)
        : outcome(std::move(outcome_))
        , text(std::move(text_))
        , reason(std::move(reason_))
    {
    }

    std::string outcome;
    std::string text;
    std::optional<std::string> reason;
    std::optional<std::int64_t> delivery;
    std::optional<std::int64_t> interim;
    bool ended = false;
    LogEvent extra;
};

// The closing step: logs the one "ask" event and builds the result. Needs only `request.botKey`,
// `log`, `askStart` and `qLen`: the run's timings and turns are added when present, and an empty
// `requestId` (a question never admitted) is left out.
AskResult finish(const Input& in, Ending ending);

// The ending of a failure raised in the worker, from the run's abort reason and phase. `authRefused`
// is set when the failure says the key was refused (the caller reports that before finishing).
Ending failureEnding(const Input& in, const std::exception_ptr& failure, bool* authRefused = nullptr);

// A question's result, held by pointer so that the frames it passes through stay small.
using Outcome = std::unique_ptr<AskResult>;

// Runs the question to its result (never null); the task's cancellation is how the watchdog and
// the hang-up stop it.
asio::awaitable<Outcome> run(std::shared_ptr<const Input> in);

// One page of history; the caller stops waiting at once when its task is cancelled, even when the
// client does not notice (the client is kept alive until its call ends).
asio::awaitable<HistoryPage> readPage(std::shared_ptr<BdkClient> client, std::string sessionId, std::string after);

// Runs `operation`, again after a network or upstream BdkError up to `times` more times, pausing
// 200, 400, ... ms; a cancellation of the task ends it with operation_aborted.
template <class T>
asio::awaitable<T> retrying(int times, std::function<asio::awaitable<T>()> operation);

} // namespace velmora::AskWorker
