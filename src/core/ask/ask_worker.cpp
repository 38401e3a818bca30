#include "core/ask/ask_worker.hpp"

#include <algorithm>
#include <utility>

#include <asio/error.hpp>
#include <asio/system_error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/ask/envelope.hpp"
#include "core/ask/protocol_filter.hpp"
#include "core/ask/speech.hpp"
#include "core/async/pause.hpp"
#include "core/async/wait_time.hpp"
#include "core/bot/bdk_error.hpp"
#include "core/async/deadline.hpp"
#include "core/bot/history.hpp"
#include "core/bot/reply_decision.hpp"
#include "core/text/text.hpp"

namespace velmora::AskWorker {

namespace {

[[noreturn]] void throwAborted()
{
    throw asio::system_error(asio::error::operation_aborted);
}

// Read through `co_await asio::this_coro::cancellation_state`, which never throws (awaiting a
// coroutine of ours would throw once the task is cancelled).
bool cancelled(const asio::cancellation_state& state)
{
    return state.cancelled() != asio::cancellation_type::none;
}

// How much sooner than an interval after the previous poll's start the next may start: about what a
// timer fires late on a loaded machine, so that lateness is not added to every interval.
constexpr std::chrono::milliseconds paceSlack { 1 };

bool retriable(const std::exception_ptr& failure)
{
    const auto kind = bdkKind(failure);
    return kind == BdkError::Kind::upstream || kind == BdkError::Kind::network;
}

template <class Fn>
auto callOwned(std::shared_ptr<BdkClient> client, Fn fn) -> decltype(fn(*client))
{
    co_return co_await fn(*client);
}

// One call of the client's, which its caller stops waiting for at once when its task is cancelled.
// A client that returns then is called as it is; another is raced against the cancellation and kept
// alive until its call ends. `call` owns what it sends and hands it over (it is called once).
template <class Call>
auto cancellable(const std::shared_ptr<BdkClient>& client, Call call) -> decltype(call(*client))
{
    if (client->returnsWhenCancelled())
        return call(*client);
    return Deadline::run(WaitTime::maxMs, callOwned(client, std::move(call)));
}

std::string spacedName(const Input& in)
{
    return Langs::spaceMixed(in.bot.name, code(in.request.lang));
}

// An ending where a coroutine holds it: a pointer, so that its frame keeps no room for the ending
// itself (the endings are made in plain functions for the same reason).
using Closing = std::unique_ptr<Ending>;

template <class... Args>
Closing closing(Args&&... args)
{
    return std::make_unique<Ending>(std::forward<Args>(args)...);
}

Closing busyEnding(const Input& in, bool userSpoke)
{
    Closing e = closing("busy", in.messages->busy(spacedName(in)));
    if (userSpoke)
        e->extra.emplace("wait", "user");
    return e;
}

Closing revokedEnding(const Input& in, const char* phase)
{
    Closing e = closing("revoked", std::string(in.messages->botNotConfigured));
    e->extra.emplace("phase", phase);
    return e;
}

Closing notAcceptedEnding(const Input& in)
{
    Closing e = closing("not-accepted", in.messages->noReplyInTime(spacedName(in)));
    e->extra.emplace("delivery", "unknown");
    return e;
}

// The closing step's result, by pointer as well.
Outcome finished(const Input& in, Closing ending)
{
    return std::make_unique<AskResult>(finish(in, std::move(*ending)));
}

Outcome noSession(const Input& in)
{
    Closing e = closing("auth-failed", std::string(in.messages->authFailed));
    e->extra.emplace("phase", "before-send");
    return finished(in, std::move(e));
}

// Speech cleaning drops marks and foreign runs, which can join the pieces of a secret written around
// them; a secret that holds such marks itself is spoken without them. A voice passes over characters
// it does not sound (a soft hyphen, a zero-width space, a direction mark), so a secret split by them
// is heard whole: when leaving them out uncovers a secret, they go with it.
std::string withoutSpokenSecrets(std::string_view text, const std::vector<std::string>& secrets)
{
    std::vector<std::string> forms = secrets;
    for (const std::string& secret : secrets)
        forms.push_back(Speech::unmarked(secret));
    std::string out = ProtocolFilter::withoutSecrets(text, forms);
    if (const std::string heard = Speech::unsounded(out); heard.size() != out.size()) {
        for (std::string& form : forms)
            form = Speech::unsounded(form);
        if (std::string cleared = ProtocolFilter::withoutSecrets(heard, forms); cleared.size() != heard.size())
            out = std::move(cleared);
    }
    return out.size() == text.size() ? out : Speech::trim(out);
}

// The answer cleaned for speech: "answered" (its grant is checked after), or "unspeakable".
Ending spokenAnswer(const Input& in, const Decision::Accept& accepted)
{
    in.run->mark("reply_ms");
    const std::string cleaned = ProtocolFilter::clean(accepted.text, in.requestId, in.secrets);
    // Secrets go before the cut, so that no part of one is left at the end.
    std::string spoken = Speech::truncate(withoutSpokenSecrets(Speech::sanitize(cleaned), in.secrets),
                                          Speech::spokenLimit(in.maxSpoken));
    if (spoken.empty() && accepted.ended)
        spoken = std::string(in.messages->goodbye);
    if (spoken.empty())
        return Ending { "unspeakable", std::string(in.messages->unspeakable) };
    auto voice = Speech::forVoice(spoken, in.request.lang);
    if (!voice)
        return Ending { "unspeakable", std::string(in.messages->wrongScript), "script" };
    if (voice->partial) {
        voice->text = withoutSpokenSecrets(voice->text, in.secrets);
        if (voice->text.empty())
            return Ending { "unspeakable", std::string(in.messages->unspeakable) };
    }
    Ending e { "answered", std::move(voice->text) };
    if (voice->partial)
        e.reason = "script-partial";
    e.delivery = accepted.interim + 1;
    e.interim = accepted.interim;
    e.ended = accepted.ended;
    e.extra.emplace("a_len", static_cast<std::int64_t>(Text::graphemeCount(e.text)));
    if (accepted.ended)
        e.extra.emplace("ended", true);
    return e;
}

// The question's phases are coroutines of their own, so that only the frame of the phase under way
// is held while it waits. A phase is entered with the check of the task's cancellation that every
// co_await makes turned off, and turns it back on as its first step: a pending cancel throws at the
// phase's first wait, exactly where it would if the phase's code stood in its caller.

using PagePtr = std::unique_ptr<HistoryPage>;

// One page of the bot's history, on the heap. The question's session holds the client for as long as
// the question runs.
asio::awaitable<PagePtr> pageOf(const Input& in, const std::string& after)
{
    return cancellable(in.session->client, [sessionId = in.bot.sessionId, after](BdkClient& c) mutable {
        return c.getEntriesOnHeap(std::move(sessionId), std::move(after));
    });
}

// A page read before the send: read again after a network or upstream failure. `after` stays
// where it is until the read ends.
asio::awaitable<PagePtr> retriedPageOf(const Input& in, const std::string& after)
{
    return retrying<PagePtr>(readRetries, [&in, &after]() { return pageOf(in, after); });
}

// A read on from the question's position.
HistoryRead readFromPosition(const Input& in, std::int64_t maxPages)
{
    Position pos = in.run->position();
    return HistoryRead(std::move(pos.cursor), pos.maxSeq, maxPages);
}

void keepPosition(AskRun& run, const HistoryRead& read)
{
    run.setPosition({ read.cursor(), read.maxSeq() });
}

// Notes a message of the user's own when a busy bot may be waited for.
struct UserWatch {
    const Input& in;
    void operator()(const std::vector<Entry>& entries) const
    {
        if (in.request.waitIdleMs < 1)
            return;
        for (const auto& e : entries)
            if (e.role == "user") {
                in.flag->set();
                return;
            }
    }
};

// Holds what a poll reads, in the form the reply decision needs. Kept out of line: inlined into the
// read's loop, its vector would take room in the read's frame while it waits.
struct HoldReplies {
    HeldEntries& replies;
    std::string_view requestId;
    [[gnu::noinline]] void operator()(const std::vector<Entry>& entries) const
    {
        std::vector<Entry> forms;
        forms.reserve(entries.size());
        for (const auto& e : entries)
            forms.push_back(decisionForm(e, requestId));
        replies.appendNew(std::move(forms));
    }
};

// Reads pages on from `read`'s cursor to the history's end, each shown to `look` before it is taken
// in, and returns the last one. Each page waits on the heap, so that no frame of the read keeps room
// for one; before the send, a page whose read fails is read again.
template <class Look>
asio::awaitable<PagePtr> readToEnd(const Input& in, HistoryRead& read, bool retried, Look look)
{
    for (;;) {
        PagePtr page;
        if (retried)
            page = co_await retriedPageOf(in, read.cursor());
        else
            page = co_await pageOf(in, read.cursor());
        look(page->entries);
        if (read.take(*page))
            co_return page;
    }
}

// The baseline read: whether the bot is busy.
asio::awaitable<bool> baseline(const Input& in)
{
    co_await asio::this_coro::throw_if_cancelled(true);
    AskRun& run = *in.run;
    // A cancel that came before the worker started (a hang-up while the key was resolved, a budget
    // of 0) reached no operation of ours yet: the first call notices it without reading.
    if (cancelled(co_await asio::this_coro::cancellation_state) || run.abort())
        throwAborted();
    HistoryRead read = readFromPosition(in, in.warmMaxPages);
    const bool busy = isBusy((co_await readToEnd(in, read, true, UserWatch { in }))->turn);
    // Reporting the key is no wait: a cancel that came with the last page is noticed at the next
    // wait, after the key and the position have been taken in (asio would throw at any co_await).
    co_await asio::this_coro::throw_if_cancelled(false);
    if (in.onCredential && *in.onCredential)
        co_await (*in.onCredential)(in.session->generation, true);
    co_await asio::this_coro::throw_if_cancelled(true);
    keepPosition(run, read);
    run.mark("baseline_ms");
    co_return busy;
}

// Waits for a busy bot as long as the question allows: the question's ending when the user spoke
// meanwhile, none otherwise; `busy` is whether the bot still was at the last read.
asio::awaitable<Closing> awaitIdle(const Input& in, bool& busy)
{
    co_await asio::this_coro::throw_if_cancelled(true);
    AskRun& run = *in.run;
    const std::int64_t pollMs = WaitTime::clampMs(in.pollMs).count();
    const auto end = std::chrono::steady_clock::now() + WaitTime::clampMs(in.request.waitIdleMs);
    if (in.flag->isSet())
        co_return busyEnding(in, true);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (!busy || left <= 0)
            break;
        co_await Pause::forMs(std::min<std::int64_t>(left, std::max<std::int64_t>(pollMs, 1)));
        HistoryRead read = readFromPosition(in, in.warmMaxPages);
        const bool stillBusy = isBusy((co_await readToEnd(in, read, true, UserWatch { in }))->turn);
        keepPosition(run, read);
        if (in.flag->isSet())
            co_return busyEnding(in, true);
        busy = stillBusy;
    }
    run.mark("idle_wait_ms");
    co_return nullptr;
}

// Baseline read, the wait for a busy bot and the last look before anything is sent: the question's
// ending, or none when it is to be sent. Entered with the check off, it hands that on to the baseline.
asio::awaitable<Closing> beforeSend(const Input& in)
{
    bool busy = co_await baseline(in);
    if (busy && in.request.waitIdleMs >= 1) {
        co_await asio::this_coro::throw_if_cancelled(false);
        if (Closing ending = co_await awaitIdle(in, busy))
            co_return ending;
    }
    if (busy)
        co_return busyEnding(in, false);
    AskRun& run = *in.run;

    // Last look before anything is sent.
    if (cancelled(co_await asio::this_coro::cancellation_state) || run.abort())
        throwAborted();
    if (in.request.stillGranted && !co_await in.request.stillGranted())
        co_return revokedEnding(in, "before-send");
    co_return nullptr;
}

// One attempt at sending the question. The message is written anew for each attempt and handed
// to the client, so that no copy of it waits in a frame while the service takes it; a call that
// may outlive the attempt owns copies of what it sends.
asio::awaitable<SendResult> sendOnce(const Input& in)
{
    std::string envelope = Envelope::build(in.requestId, in.question, in.request.lang, in.bot.strictEcho, in.bot.style,
                                           in.request.test, in.request.turn);
    return cancellable(in.session->client, [sessionId = in.bot.sessionId, id = in.requestId,
                                            envelope = std::move(envelope)](BdkClient& c) mutable {
        return c.sendMessage(std::move(sessionId), std::move(id), std::move(envelope));
    });
}

// The send: an ending when the service did not take the message, none when the answer is awaited.
asio::awaitable<Closing> send(const Input& in)
{
    co_await asio::this_coro::throw_if_cancelled(true);
    in.run->setSent();
    const SendResult sent = co_await retrying<SendResult>(sendRetries, [&in]() { return sendOnce(in); });
    in.run->mark("sent_ms");
    if (sent.delivery
        && std::find(acceptedDeliveries.begin(), acceptedDeliveries.end(), *sent.delivery) == acceptedDeliveries.end()) {
        co_return notAcceptedEnding(in);
    }
    co_return nullptr;
}

// Where the question stands after the entries read so far: its ending (an answer or a refusal), or
// none while it waits on. `polledOk`: the verdict follows a successful poll.
Closing verdict(const Input& in, const HeldEntries& replies, const std::string& baseMaxSeq, bool polledOk, int& idlePolls)
{
    AskRun& run = *in.run;
    const Decision decision = decideReply(replies.entries(), baseMaxSeq, in.requestId, in.bot.strictEcho);
    if (const auto* refuse = std::get_if<Decision::Refuse>(&decision.value)) {
        Ending e { "refused", std::string(in.messages->refused), std::string(rawValue(refuse->reason)) };
        e.interim = run.interim();
        return closing(std::move(e));
    }
    if (const auto* unproved = std::get_if<Decision::Unproved>(&decision.value)) {
        if (polledOk) {
            if (run.interim() != unproved->interim)
                idlePolls = 0;
            run.setInterim(unproved->interim);
            if (idlePolls >= idlePollsToEnd) {
                Ending e { "refused", std::string(in.messages->refused), "O5" };
                e.interim = unproved->interim;
                e.extra.emplace("end", "idle");
                return closing(std::move(e));
            }
        } else {
            run.setInterim(unproved->interim);
        }
    }
    if (const auto* accepted = std::get_if<Decision::Accept>(&decision.value); accepted && polledOk)
        return closing(spokenAnswer(in, *accepted));
    return nullptr;
}

// One poll: reads on from the question's position and takes in what came. True when the read
// succeeded; a failure that ends the question is thrown, any other leaves it to the next poll.
asio::awaitable<bool> poll(const Input& in, HeldEntries& replies, int& idlePolls)
{
    co_await asio::this_coro::throw_if_cancelled(true);
    AskRun& run = *in.run;
    std::optional<HistoryRead> read;
    char code = '?';
    std::exception_ptr failure;
    try {
        read.emplace(readFromPosition(in, pollMaxPages));
        code = turnCode((co_await readToEnd(in, *read, false, HoldReplies { replies, in.requestId }))->turn);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        keepPosition(run, *read);
        in.turns->add(code);
        idlePolls = code == 'I' ? idlePolls + 1 : 0;
        co_return true;
    }
    // What a failed poll read is held: the next one goes on after its last page, so more pages
    // than one poll may read are read over several polls and an answer among them is reached.
    if (read && read->movedOn())
        keepPosition(run, *read);
    const bool auth = bdkKind(failure) == BdkError::Kind::auth;
    if (cancelled(co_await asio::this_coro::cancellation_state) || run.abort() || auth)
        std::rethrow_exception(failure);
    run.bump("poll_errors");
    // The verdict of a failed poll is taken at the top of the loop; the idle count starts over.
    idlePolls = 0;
    co_return false;
}

// Waits for the tagged answer: its ending, answered or not. Polls keep a fixed pace from the send:
// each is due one interval after the previous one was due, so neither a poll's own time nor the
// timer's usual lateness pushes the later ones back, and an answer waits half an interval on
// average. A poll that started well late (a busy loop) moves its successors with it instead of
// letting them bunch up.
asio::awaitable<Closing> awaitAnswer(const Input& in)
{
    co_await asio::this_coro::throw_if_cancelled(true);
    const std::int64_t pollMs = WaitTime::clampMs(in.pollMs).count();
    auto pollDue = std::chrono::steady_clock::now();
    auto pollStart = pollDue;
    const std::string baseMaxSeq = in.run->position().maxSeq;
    HeldEntries replies;
    int idlePolls = 0;
    bool polledOk = false;
    for (;;) {
        if (Closing ending = verdict(in, replies, baseMaxSeq, polledOk, idlePolls)) {
            // The answer is in hand: a cancel not yet noticed at a wait no longer takes it away. A
            // grant check that really waits is still cut short by a cancel during it.
            if (ending->outcome == "answered")
                co_await asio::this_coro::throw_if_cancelled(false);
            co_return ending;
        }
        const auto interval = WaitTime::clampMs(in.run->elapsedMs() > slowAfterMs ? 2 * pollMs : pollMs);
        pollDue = std::max(pollDue + interval, pollStart + interval - paceSlack);
        co_await Pause::until(pollDue);
        pollStart = std::chrono::steady_clock::now();
        co_await asio::this_coro::throw_if_cancelled(false);
        polledOk = co_await poll(in, replies, idlePolls);
    }
}

// Every phase in turn, to the question's ending.
asio::awaitable<Closing> body(const Input& in)
{
    co_await asio::this_coro::throw_if_cancelled(false);
    Closing ending = co_await beforeSend(in);
    if (!ending) {
        co_await asio::this_coro::throw_if_cancelled(false);
        ending = co_await send(in);
    }
    if (!ending) {
        co_await asio::this_coro::throw_if_cancelled(false);
        ending = co_await awaitAnswer(in);
        if (ending->outcome == "answered" && in.request.stillGranted && !co_await in.request.stillGranted())
            ending = revokedEnding(in, "after-reply");
    }
    co_return ending;
}

Closing failureClosing(const Input& in, const std::exception_ptr& failure, bool* authRefused)
{
    return closing(failureEnding(in, failure, authRefused));
}

// The ending of a failure, after reporting a refused key.
asio::awaitable<Outcome> closeFailed(const Input& in, std::exception_ptr failure)
{
    bool authRefused = false;
    Closing ending = failureClosing(in, failure, &authRefused);
    if (authRefused && in.onCredential && *in.onCredential) {
        // The outcome is settled; a cancel arriving now must not cut the report short.
        co_await asio::this_coro::reset_cancellation_state();
        co_await asio::this_coro::throw_if_cancelled(false);
        try {
            co_await (*in.onCredential)(in.session->generation, false);
        } catch (...) {
        }
    }
    co_return finished(in, std::move(ending));
}

} // namespace

asio::awaitable<HistoryPage> readPage(std::shared_ptr<BdkClient> client, std::string sessionId, std::string after)
{
    // This frame holds the client while a client that returns when cancelled is called as it is.
    co_return co_await cancellable(client, [sessionId = std::move(sessionId), after = std::move(after)](BdkClient& c) mutable {
        return c.getEntries(std::move(sessionId), std::move(after));
    });
}

template <class T>
asio::awaitable<T> retrying(int times, std::function<asio::awaitable<T>()> operation)
{
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            // Taken into a local first: the frame keeps no second room for the value.
            T value = co_await operation();
            co_return value;
        } catch (...) {
            failure = std::current_exception();
        }
        if (cancelled(co_await asio::this_coro::cancellation_state))
            throwAborted();
        if (!retriable(failure) || attempt >= times)
            std::rethrow_exception(failure);
        co_await Pause::forMs((attempt + 1) * retryStepMs);
    }
}

template asio::awaitable<std::unique_ptr<HistoryPage>> retrying<std::unique_ptr<HistoryPage>>(
    int, std::function<asio::awaitable<std::unique_ptr<HistoryPage>>()>);
template asio::awaitable<SendResult> retrying<SendResult>(int, std::function<asio::awaitable<SendResult>()>);

AskResult finish(const Input& in, Ending ending)
{
    auto timings = in.run ? in.run->timings() : std::map<std::string, std::int64_t> {};
    const std::string turns = in.turns ? in.turns->text() : std::string();
    timings["total_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - in.askStart).count();

    LogEvent event {
        { "event", "ask" },
        { "bot", in.request.botKey },
        { "outcome", ending.outcome },
        { "q_len", in.qLen },
    };
    if (!in.requestId.empty())
        event.insert_or_assign("requestId", in.requestId);
    if (ending.reason)
        event.insert_or_assign("reason", *ending.reason);
    if (!turns.empty())
        event.insert_or_assign("turns", turns);
    if (ending.delivery)
        event.insert_or_assign("delivery", *ending.delivery);
    if (ending.interim)
        event.insert_or_assign("interim", *ending.interim);
    for (const auto& [key, ms] : timings)
        event.insert_or_assign(key, ms);
    for (auto& [key, value] : ending.extra)
        event.insert_or_assign(key, std::move(value));
    if (in.log && *in.log)
        (*in.log)(std::move(event));

    AskResult result;
    result.text = std::move(ending.text);
    result.outcome = std::move(ending.outcome);
    result.reason = std::move(ending.reason);
    result.timings = std::move(timings);
    if (!in.requestId.empty())
        result.requestId = in.requestId;
    result.delivery = ending.delivery;
    result.interim = ending.interim;
    result.ended = ending.ended;
    return result;
}

Ending failureEnding(const Input& in, const std::exception_ptr& failure, bool* authRefused)
{
    const AskRun& run = *in.run;
    if (authRefused)
        *authRefused = false;
    if (const auto abort = run.abort()) {
        if (*abort == Abort::deadline && run.interim()) {
            Ending e { "refused", std::string(in.messages->refused), "O5" };
            e.interim = run.interim();
            e.extra.emplace("end", "deadline");
            return e;
        }
        const std::string word(reasonWord(*abort));
        if (run.phase() == "before-send")
            return Ending { "not-sent:" + word, std::string(in.messages->notSent) };
        return Ending { "no-reply:" + word, in.messages->noReplyInTime(spacedName(in)) };
    }
    try {
        std::rethrow_exception(failure);
    } catch (const BdkError& e) {
        const std::int64_t status = e.status().value_or(0);
        if (e.kind() == BdkError::Kind::auth) {
            if (authRefused)
                *authRefused = true;
            Ending out { "auth-failed", std::string(in.messages->authFailed) };
            out.extra.emplace("phase", run.phase());
            return out;
        }
        if (run.phase() == "sent" && e.kind() != BdkError::Kind::request) {
            Ending out { "no-reply:upstream", in.messages->noReplyInTime(spacedName(in)) };
            out.extra.emplace("status", status);
            return out;
        }
        Ending out { "upstream", std::string(in.messages->upstreamDown) };
        out.extra.emplace("phase", run.phase());
        out.extra.emplace("status", status);
        return out;
    } catch (const HistoryTooLongError&) {
        return Ending { "history-too-long", std::string(in.messages->botNotConfigured) };
    } catch (...) {
    }
    Ending out { "error", std::string(in.messages->internalError) };
    out.extra.emplace("phase", run.phase());
    out.extra.emplace("error", Log::errorName(failure));
    return out;
}

asio::awaitable<Outcome> run(std::shared_ptr<const Input> in)
{
    if (!in->session)
        co_return noSession(*in);
    std::exception_ptr failure;
    try {
        Closing ending = co_await body(*in);
        co_return finished(*in, std::move(ending));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await asio::this_coro::throw_if_cancelled(false);
    co_return co_await closeFailed(*in, failure);
}

} // namespace velmora::AskWorker
