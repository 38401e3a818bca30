#include "core/ask/ask_service.hpp"

#include <chrono>
#include <utility>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include "core/ask/ask_worker.hpp"
#include "core/ask/envelope.hpp"
#include "core/ask/messages.hpp"
#include "core/ask/turn_tail.hpp"
#include "core/async/loop_post.hpp"
#include "core/async/wait_time.hpp"
#include "core/store/bot.hpp"
#include "core/store/config_store.hpp"
#include "core/store/settings.hpp"
#include "core/store/state_store.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::int64_t msSince(SteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// The watchdog, the hang-up hook and the waiting `ask` share it; the worker is cancelled through it.
struct Racers {
    explicit Racers(const asio::any_io_executor& executor, std::shared_ptr<AskRun> r)
        : watchdog(executor)
        , run(std::move(r))
    {
    }

    asio::cancellation_signal cancel;
    asio::steady_timer watchdog;
    std::shared_ptr<AskRun> run;
    bool done = false; // set on the core thread once the worker has returned

    // Core thread only.
    void stopWorker(Abort why)
    {
        run->setAbort(why);
        if (!done)
            cancel.emit(asio::cancellation_type::terminal);
    }
};

struct Records {
    explicit Records(Position start)
        : run(std::move(start))
    {
    }

    AskRun run;
    TurnsBox turns;
    Flag flag;
};

// The result of a worker that failed to build its own, logged once as any other.
AskWorker::Outcome lastResort(const AskWorker::Input& in, const std::exception_ptr& failure)
{
    return std::make_unique<AskResult>(AskWorker::finish(in, AskWorker::failureEnding(in, failure)));
}

// The question's watchdog and hang-up hook, both stopping its worker through the racers; the
// hook's signal is held until the hook is removed.
struct Watch {
    std::shared_ptr<Racers> racers;
    std::shared_ptr<CancelSignal> signal;
    SignalHook hook;
};

Watch watched(const AskWorker::Input& in, const asio::any_io_executor& executor, std::int64_t budgetMs,
              std::shared_ptr<CancelSignal> signal)
{
    Watch w { std::make_shared<Racers>(executor, in.run), std::move(signal), {} };
    w.racers->watchdog.expires_after(WaitTime::clampMs(budgetMs));
    w.racers->watchdog.async_wait([racers = w.racers](const asio::error_code& ec) {
        if (!ec)
            racers->stopWorker(Abort::deadline);
    });
    if (w.signal)
        w.hook = SignalHook(*w.signal, w.signal->onCancel([racers = w.racers, executor] {
                                racers->run->setAbort(Abort::disconnect);
                                LoopPost::post(executor, [racers] { racers->stopWorker(Abort::disconnect); });
                            }));
    return w;
}

} // namespace

std::shared_ptr<AskService> AskService::create(asio::any_io_executor executor, Options options)
{
    return std::shared_ptr<AskService>(new AskService(std::move(executor), std::move(options)));
}

AskService::AskService(asio::any_io_executor executor, Options options)
    : executor_(std::move(executor))
    , opt_(std::move(options))
    , persisting_(std::make_shared<CancelSignal>())
{
    persisting_->cancel(); // nothing queued yet: already finished
}

std::shared_ptr<AskWorker::Input> AskService::admit(AskRequest& request, std::unique_ptr<AskResult>& refusal,
                                                   std::int64_t& budgetMs)
{
    const auto start = SteadyClock::now();
    try {
        opt_.config->refresh();
    } catch (...) {
    }
    try {
        opt_.state->refresh();
    } catch (...) {
    }
    const Settings settings = opt_.config->settings();
    const std::optional<Bot> bot = opt_.config->bot(request.botKey);
    const Messages& messages = Messages::of(request.lang);
    const std::string question = Text::trimJs(request.text);
    const auto qLen = static_cast<std::int64_t>(Text::graphemeCount(question));

    // A question not admitted: closed as the worker closes one, with no run behind it.
    auto refuse = [&](const char* outcome, std::string text, std::string requestId = {}) {
        AskWorker::Input in;
        in.request.botKey = request.botKey;
        in.requestId = std::move(requestId);
        in.log = &opt_.log;
        in.askStart = start;
        in.qLen = qLen;
        refusal = std::make_unique<AskResult>(AskWorker::finish(in, AskWorker::Ending { outcome, std::move(text) }));
        return nullptr;
    };

    if (!bot || (request.sessionId && *request.sessionId != bot->sessionId))
        return refuse("not-configured", std::string(messages.botNotConfigured));
    const std::optional<Cursor> stored = opt_.state->cursor(bot->key);
    if (!stored || (stored->sessionId && *stored->sessionId != bot->sessionId))
        return refuse("not-configured", std::string(messages.botNotConfigured));
    if (auto tail = tails_.find(bot->sessionId); tail != tails_.end())
        tail->second->cancel();
    if (question.empty())
        return refuse("empty", std::string(messages.emptyQuestion));
    if (static_cast<std::int64_t>(Text::scalarCount(question)) > settings.maxQuestionChars)
        return refuse("too-long", std::string(messages.tooLong));
    if (inFlight_.contains(bot->sessionId))
        return refuse("in-flight", Langs::spaceMixed(messages.inFlight(bot->name), code(request.lang)));
    if (request.signal && request.signal->isCancelled())
        return refuse("not-sent:disconnect", std::string(messages.notSent), Envelope::newRequestId());

    // Admitted: from here on exactly one worker result, one cursor write.
    inFlight_.insert(bot->sessionId);
    auto in = std::make_shared<AskWorker::Input>();
    in->requestId = Envelope::newRequestId();
    // The question's three shared records in one allocation.
    auto records = std::make_shared<Records>(Position { stored->cursor, stored->maxSeq });
    in->run = std::shared_ptr<AskRun>(records, &records->run);
    in->turns = std::shared_ptr<TurnsBox>(records, &records->turns);
    in->flag = std::shared_ptr<Flag>(records, &records->flag);
    in->messages = &messages;
    in->bot = AskWorker::Target { bot->name, bot->sessionId, bot->strictEcho, bot->style };
    in->warmMaxPages = opt_.warmMaxPages;
    in->onCredential = &opt_.onCredential;
    in->pollMs = settings.pollMs;
    in->maxSpoken = settings.maxSpoken(code(request.lang));
    in->log = &opt_.log;
    in->askStart = start;
    in->qLen = qLen;
    in->question = question;
    budgetMs = settings.answerBudgetMs;
    return in;
}

// The request waits on the heap rather than as a parameter in the question's frame, which would
// keep room for it until the answer; what the worker reads of it moves into the worker's input when
// admitted.
asio::awaitable<AskResult> AskService::ask(AskRequest request)
{
    return askHeld(std::make_unique<AskRequest>(std::move(request)));
}

asio::awaitable<void> AskService::takeSession(AskWorker::Input& in)
{
    if (opt_.bdk)
        in.session = co_await opt_.bdk();
}

void AskService::takeRequest(AskWorker::Input& in, AskRequest& request)
{
    // The key only ever serves as a secret from here on: it moves there rather than being copied.
    in.secrets.push_back(in.session ? std::move(in.session->key) : std::string());
    in.secrets.insert(in.secrets.end(), std::make_move_iterator(request.redact.begin()),
                      std::make_move_iterator(request.redact.end()));
    AskWorker::Asked& asked = in.request;
    asked.botKey = std::move(request.botKey);
    asked.lang = request.lang;
    asked.test = request.test;
    asked.turn = request.turn;
    asked.waitIdleMs = request.waitIdleMs;
    asked.stillGranted = std::move(request.stillGranted);
}

void AskService::settle(const AskWorker::Input& in, bool answered)
{
    inFlight_.erase(in.bot.sessionId);
    queueCursor(in.request.botKey, in.bot.sessionId, in.run->position());
    if (answered && opt_.traceIdle.maxMs >= 1 && in.session)
        startTrace(in.request.botKey, in.bot.sessionId, in.requestId, in.run->position(), in.session->client);
}

// Only what the question needs while it waits stays in this frame: the work between the waits is
// done in plain functions.
asio::awaitable<AskResult> AskService::askHeld(std::unique_ptr<AskRequest> held)
{
    auto self = shared_from_this();
    std::int64_t budgetMs = 0;
    std::shared_ptr<AskWorker::Input> in;
    {
        std::unique_ptr<AskResult> refusal;
        in = admit(*held, refusal, budgetMs);
        if (!in)
            co_return std::move(*refusal);
    }

    try {
        co_await takeSession(*in);
    } catch (...) {
        in->session.reset(); // a provider failure counts as no key
    }
    takeRequest(*in, *held);
    Watch watch = watched(*in, executor_, budgetMs, std::move(held->signal));
    held.reset();
    AskWorker::Outcome result;
    try {
        result = co_await asio::co_spawn(executor_, AskWorker::run(in),
                                         asio::bind_cancellation_slot(watch.racers->cancel.slot(), asio::use_awaitable));
    } catch (...) {
        // The worker builds every result itself; this is a last resort that still logs once.
        result = lastResort(*in, std::current_exception());
    }
    watch.racers->done = true;
    watch.racers->watchdog.cancel();
    watch.hook.remove();
    settle(*in, result->outcome == "answered");
    co_return std::move(*result);
}

void AskService::persistCursor(const Bot& bot, Position position)
{
    queueCursor(bot.key, bot.sessionId, std::move(position));
}

void AskService::traceTail(const Bot& bot, std::string requestId, Position from, std::shared_ptr<BdkClient> client)
{
    startTrace(bot.key, bot.sessionId, std::move(requestId), std::move(from), std::move(client));
}

void AskService::queueCursor(const std::string& key, const std::string& sessionId, Position position)
{
    auto previous = persisting_;
    auto finished = std::make_shared<CancelSignal>();
    persisting_ = finished;
    auto write = [](std::shared_ptr<AskService> self, std::shared_ptr<CancelSignal> previous, std::string key,
                    std::string sessionId, Position position) -> asio::awaitable<void> {
        // Begun once the caller has gone on: a question's result does not wait for the file work a
        // write starts with. Posts run in the order queued.
        co_await asio::post(self->executor_, asio::use_awaitable);
        // Writes are stored in the order they were queued, and each ends after the one before it.
        // The state store keeps that order itself and merges the writes queued behind each other;
        // a replacement target gets them one at a time.
        if (self->opt_.writeCursor) {
            co_await previous->sleep(WaitTime::maxMs);
            previous.reset();
        }
        const LogFn& log = self->opt_.log;
        auto logError = [&](std::exception_ptr error) {
            if (log)
                log({ { "event", "persist-error" }, { "bot", key }, { "error", Log::errorName(error) } });
        };
        std::exception_ptr failure;
        try {
            self->opt_.config->refresh();
            const auto now = self->opt_.config->bot(key);
            // A bot removed or moved to another session meanwhile: the position means nothing now.
            if (now && now->sessionId == sessionId) {
                if (self->opt_.writeCursor)
                    co_await self->opt_.writeCursor(key, position.cursor, position.maxSeq, sessionId);
                else
                    co_await self->opt_.state->setCursor(key, position.cursor, position.maxSeq, sessionId, false);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            logError(failure);
        if (previous)
            co_await previous->sleep(WaitTime::maxMs);
    };
    // The next write and flush() wait for this signal, however the write ends.
    asio::co_spawn(executor_, write(shared_from_this(), std::move(previous), key, sessionId, std::move(position)),
                   [finished](std::exception_ptr) { finished->cancel(); });
}

asio::awaitable<void> AskService::flush()
{
    auto self = shared_from_this();
    // Held here: a write queued meanwhile replaces persisting_, and the sleep needs its signal alive.
    const auto last = persisting_;
    co_await last->sleep(WaitTime::maxMs);
    if (stopped_) {
        std::vector<std::shared_ptr<CancelSignal>> running;
        for (const auto& [id, ended] : traces_)
            running.push_back(ended);
        for (const auto& ended : running)
            co_await ended->sleep(WaitTime::maxMs);
    }
}

void AskService::stop()
{
    stopped_ = true;
    // Copied first: a cancel may end a trace whose endTail changes the map.
    std::vector<std::shared_ptr<CancelSignal>> signals;
    for (const auto& [sessionId, signal] : tails_)
        signals.push_back(signal);
    for (const auto& signal : signals)
        signal->cancel();
}

void AskService::endTail(const std::string& sessionId, const std::shared_ptr<CancelSignal>& signal)
{
    auto it = tails_.find(sessionId);
    if (it != tails_.end() && it->second == signal)
        tails_.erase(it);
}

void AskService::startTrace(const std::string& key, const std::string& sessionId, std::string requestId, Position from,
                            std::shared_ptr<BdkClient> client)
{
    // After stop() nobody would end a new trace, and teardown must not leave one reading.
    if (stopped_)
        return;
    auto signal = std::make_shared<CancelSignal>();
    tails_[sessionId] = signal;
    const std::uint64_t id = ++nextTrace_;
    auto ended = std::make_shared<CancelSignal>();
    traces_.emplace(id, ended);

    auto trace = [](std::shared_ptr<AskService> self, std::shared_ptr<CancelSignal> signal, std::string key, std::string sessionId, std::string requestId, Position from,
                    std::shared_ptr<BdkClient> client, TraceIdle limits) -> asio::awaitable<void> {
        const auto start = SteadyClock::now();
        FetchPage fetch = [client, sessionId](std::string after) {
            return AskWorker::readPage(client, sessionId, std::move(after));
        };
        const TurnTail::Tail tail = co_await TurnTail::watch(signal, limits.maxMs, limits.everyMs, std::move(from),
                                                              std::move(fetch));
        self->endTail(sessionId, signal);
        LogEvent event { { "event", "turn-tail" },
                         { "bot", key },
                         { "requestId", requestId },
                         { "outcome", tail.outcome },
                         { "polls", tail.polls },
                         { "user_entries", tail.userEntries },
                         { "deliveries", tail.deliveries } };
        if (tail.outcome == "idle")
            event.emplace("idle_after_ms", msSince(start));
        if (self->opt_.log)
            self->opt_.log(std::move(event));
    };
    asio::co_spawn(executor_,
                   trace(shared_from_this(), signal, key, sessionId, std::move(requestId), std::move(from),
                         std::move(client), opt_.traceIdle),
                   [self = shared_from_this(), id, ended](std::exception_ptr) {
                       self->traces_.erase(id);
                       ended->cancel();
                   });
}

} // namespace velmora
