/*
 * Carries a conversation run from its opening to its end, one request per step. step() sends step
 * 0 to start(), which stores a new run with its opening reply, and every other number to later(),
 * which checks the bot grant and claims the step in the run store. A claimed step runs work(): the
 * entry dialogue comes first where a bot is still being chosen, then silence and end words close
 * the run, and what remains goes to the bot through askTurn(). These methods hold copies of the
 * run state, so changes count for later steps only when written with runs_->update().
 */
#include "core/conversation/conversation_service.hpp"

#include <algorithm>
#include <utility>

#include "core/ask/messages.hpp"
#include "core/ask/phrase_rows.hpp"
#include "core/conversation/chooser_tables.hpp"
#include "core/conversation/end_words.hpp"
#include "core/conversation/entry_dialogue.hpp"
#include "core/store/file_util.hpp"
#include "core/text/text.hpp"

namespace velmora {

namespace {

using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;

// Upper limit for the configured follow-up wait: a setting of 15000 becomes 10000, a negative one
// 0.
constexpr std::int64_t maxFollowupIdleMs = 10000;
// Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, uses two of
// them.
constexpr std::size_t maxPromptUnits = 200;

// Trimmed, then at most 200 UTF-16 units, never ending inside a surrogate pair or a UTF-8 sequence.
std::string openingPrompt(std::string_view prompt)
{
    // Trimming comes first, so leading white space does not use up the limit.
    std::string p = Text::trimJs(prompt);
    p.resize(Text::byteOffsetOfUtf16(p, maxPromptUnits));
    return p;
}

// A step may not move a conversation to another bot or session, nor an entry run out of entry.
bool fitsRun(const ConversationRunState& st, const ConversationStep& s)
{
    // An entry step names no bot even after the dialogue has picked one, so the run's own key is
    // not compared here.
    if (st.entry)
        return !s.botKey && s.entry.has_value();
    // Two empty optionals compare equal, so a run without a bot accepts a step without one.
    return st.botKey == s.botKey && st.sessionId == s.sessionId;
}

// Leaves question and ask empty; close() and askTurn() fill them in where a question was put.
StepActivity activity(std::string outcome, std::int64_t step, std::optional<std::string> botKey = std::nullopt,
                      std::optional<std::string> botName = std::nullopt)
{
    return StepActivity{std::move(outcome), step, std::move(botKey), std::move(botName), std::nullopt, std::nullopt};
}

// The run id exists only once the store has made it, so the opening reply is prepared with an
// empty run and completed here. Both parameters are taken by value because the coroutine must own
// them.
asio::awaitable<StepReply> opening(StepReply reply, std::string runId)
{
    reply.response.run = std::move(runId);
    co_return reply;
}

} // namespace

std::shared_ptr<ConversationService> ConversationService::create(asio::any_io_executor executor, Options options)
{
    // The constructor is private, which std::make_shared could not call.
    return std::shared_ptr<ConversationService>(new ConversationService(std::move(executor), std::move(options)));
}

ConversationService::ConversationService(asio::any_io_executor executor, Options options)
    : opt_(std::move(options))
{
    // The clock must be set before the run store is created below, because the store is handed
    // this same function.
    if (!opt_.now)
        opt_.now = FileUtil::nowMs;
    // Without workers chooser_ stays null, and work() then enters the dialogue without waiting for
    // any tables.
    if (opt_.workers)
        chooser_ = ChooserTables::start(executor, opt_.workers);
    runs_ = Runs::create(std::move(executor), RunStoreBase::defaultTTLms, opt_.now);
}

void ConversationService::log(LogEvent event) const
{
    if (opt_.log)
        opt_.log(std::move(event));
}

asio::awaitable<StepReply> ConversationService::step(ConversationStep s)
{
    auto self = shared_from_this();
    // Run and number are copied out before the step is moved away, because the fallback reply
    // below still needs them.
    const std::string run = s.run;
    const std::int64_t number = s.step;
    const Messages& m = Messages::of(s.lang);
    std::optional<StepReply> reply;
    try {
        if (s.step == 0)
            reply = co_await start(std::move(s));
        else
            reply = co_await later(std::move(s));
    } catch (...) {
        // Only a fault of our own lands here (the injected functions are guarded); the Shortcut
        // still hears a sentence and stops.
    }
    if (!reply)
        reply = StepReply{LoopResponse{std::string(m.internalError), std::string(m.more), Mode::v1, Next::end, run},
                          activity("error", number)};
    co_return std::move(*reply);
}

asio::awaitable<LoopResponse> ConversationService::handle(ConversationStep s)
{
    StepReply reply = co_await step(std::move(s));
    co_return std::move(reply.response);
}

asio::awaitable<StepReply> ConversationService::later(ConversationStep s)
{
    auto self = shared_from_this();
    const Messages& m = Messages::of(s.lang);
    const std::string run6 = RunStoreBase::logId(s.run);
    auto restart = [&](std::string run) {
        return StepReply{LoopResponse{std::string(m.restart), std::string(m.more), Mode::v1, Next::end, std::move(run)},
                         activity("restart", s.step)};
    };

    // A malformed id is turned away before any lookup, and neither the log nor the reply repeats
    // it.
    if (!Runs::isRunId(s.run)) {
        log({{"event", "conversation"}, {"run", "invalid"}, {"step", s.step}, {"outcome", "unknown"}});
        co_return restart("");
    }
    // Read once per step and handed to work(), so the whole step uses one value; without a
    // function there is no wait.
    const std::int64_t followup =
        opt_.followupIdleMs ? std::clamp<std::int64_t>(opt_.followupIdleMs(), 0, maxFollowupIdleMs) : 0;

    // Checked before the claim, so that a revoked token neither starts a question nor collects the
    // stored reply of a repeat. An unknown run passes here and gets its verdict from the claim.
    if (!co_await granted(s.run, s.tokenId))
        co_return revoked(s);

    // The work callback owns the service and a copy of the step, so it does not depend on this
    // coroutine's frame.
    auto claim = runs_->claim(
        s.run, s.tokenId, s.step, s.text, [&s](const RunState& st) { return fitsRun(st, s); },
        [self, s, followup](RunState st) { return self->work(s, std::move(st), followup); });
    if (claim.taken) {
        StepReply reply = co_await claim.taken->result();
        // The grant may have gone while the bot answered: its answer is not spoken then.
        if (!co_await granted(s.run, s.tokenId))
            co_return revoked(s);
        co_return reply;
    }

    // Read without a test: claim() has to fill refused whenever taken is empty.
    const Runs::Check& verdict = *claim.refused;
    // The verdict's kind speaks of the step, not of the bot, so the fit is worked out again before
    // a stored reply may be given out.
    const bool fits = verdict.state && fitsRun(*verdict.state, s);
    if (verdict.kind == StepCheckKind::repeat && fits) {
        log({{"event", "conversation"}, {"run", run6}, {"step", s.step}, {"repeat", true}});
        // A repeat waits on the task of the first delivery, so a retry that arrives while the bot
        // is still answering does not ask the question twice.
        const Runs::Task task = verdict.task;
        StepReply reply = co_await task->result();
        if (!co_await granted(s.run, s.tokenId))
            co_return revoked(s);
        // A retried step is recorded once, by its first delivery.
        co_return StepReply{std::move(reply.response), std::nullopt};
    }

    // A repeat that fits has already returned above, so both kinds left here stand for a step that
    // does not belong to the run's bot.
    const bool otherBot = verdict.kind == StepCheckKind::next || verdict.kind == StepCheckKind::repeat;
    const std::string outcome = otherBot ? "other-bot" : std::string(verdict.text());
    // These two end the run for good; the other verdicts leave it as it is.
    if (otherBot || verdict.kind == StepCheckKind::changed)
        runs_->finish(s.run);
    log({{"event", "conversation"}, {"run", run6}, {"step", s.step}, {"outcome", outcome}});
    co_return restart(s.run);
}

asio::awaitable<bool> ConversationService::granted(std::string run, std::string tokenId)
{
    const auto st = runs_->state(run, tokenId);
    // There is nothing to check yet for an unknown run or an entry run still at its menu. Once the
    // dialogue has pinned a bot, the same call does check it.
    if (!st || !st->botKey || !st->sessionId)
        co_return true;
    co_return co_await stillGranted(std::move(tokenId), BotGrant{*st->botKey, *st->sessionId});
}

asio::awaitable<bool> ConversationService::stillGranted(std::string tokenId, BotGrant grant)
{
    if (!opt_.stillGranted)
        co_return true;
    // The await has to stay inside the try, or a failure of the injected function would escape
    // instead of counting as a refusal.
    try {
        co_return co_await opt_.stillGranted(std::move(tokenId), std::move(grant));
    } catch (...) {
        co_return false; // as the lifecycle check answers on an error
    }
}

StepReply ConversationService::revoked(const ConversationStep& s)
{
    const Messages& m = Messages::of(s.lang);
    runs_->finish(s.run);
    log({{"event", "conversation"}, {"run", RunStoreBase::logId(s.run)}, {"step", s.step}, {"outcome", "revoked"}});
    // The state is wanted only to name the bot in the activity; if the store returns none, the
    // activity goes without.
    const auto st = runs_->state(s.run);
    return StepReply{
        LoopResponse{std::string(m.botNotConfigured), std::string(m.more), Mode::v1, Next::end, s.run},
        activity("revoked", s.step, st ? st->botKey : std::nullopt, st ? st->botName : std::nullopt)};
}

asio::awaitable<StepReply> ConversationService::work(ConversationStep s, RunState st, std::int64_t followup)
{
    // The dialogue takes the step while a menu or a confirmation is open, and once more right
    // after an exact choice, when a "no" can still take it back.
    if (s.entry && st.entry && (!std::holds_alternative<Pinned>(st.phase) || st.justChosen)) {
        if (chooser_ && !chooser_->built()) {
            try {
                co_await chooser_->ready();
            } catch (...) {
                // Not built in time: the chooser builds what it needs itself.
            }
        }
        auto chosen =
            co_await EntryDialogue::choose(st, s.text, s.step, s.run, runs_, *s.entry, Messages::of(s.lang), opt_.log);
        // Without a reply the text is meant for the bot. choose() has then changed nothing in the
        // run, so st is still current below.
        if (chosen)
            co_return std::move(*chosen);
    }
    // Text made up only of punctuation, such as "?!", normalises to nothing and counts as silence.
    const std::string said = Conversation::norm(s.text);
    if (said.empty())
        co_return close(s, st, "silence");
    // The whole utterance must match: "Stop!" ends the run, while "stop the music" is put to the
    // bot.
    if (Conversation::allEndWords().contains(said))
        co_return close(s, st, "end-word");
    // Tested after the end words, so a run without a bot can still be ended with a goodbye.
    if (!st.botKey)
        co_return close(s, st, "restart");
    co_return co_await askTurn(std::move(s), std::move(st), followup);
}

// Ends the run without an answer from the bot. Silence and end words get the goodbye; silence is
// logged as "empty" but keeps its own name in the activity.
StepReply ConversationService::close(const ConversationStep& s, const RunState& st, std::string_view reason)
{
    const Messages& m = Messages::of(s.lang);
    runs_->finish(s.run);
    log({{"event", "conversation"},
         {"run", RunStoreBase::logId(s.run)},
         {"step", s.step},
         {"outcome", reason == "silence" ? "empty" : reason}});
    std::string_view say = m.goodbye;
    if (reason == "restart")
        say = m.restart;
    else if (reason == "error")
        say = m.internalError;
    StepActivity done = reason == "restart" ? activity(std::string(reason), s.step)
                                            : activity(std::string(reason), s.step, st.botKey, st.botName);
    // What the user said is recorded only when it was a question that failed, not for silence or
    // an end word.
    if (reason == "error")
        done.question = s.text;
    return StepReply{LoopResponse{std::string(say), std::string(m.more), Mode::v1, Next::end, s.run},
                     std::move(done)};
}

asio::awaitable<StepReply> ConversationService::askTurn(ConversationStep s, RunState st, std::int64_t followup)
{
    const Messages& m = Messages::of(s.lang);
    const std::int64_t turn = st.turns + 1;
    // Stored before the bot is asked, so a failed question counts as a turn too. Clearing
    // justChosen closes the chance to go back to the menu.
    runs_->update(s.run, [turn](RunState& x) {
        x.turns = turn;
        x.justChosen = false;
    });

    AskRequest request;
    request.botKey = *st.botKey;
    request.sessionId = st.sessionId;
    // Copied, not moved, because the text is needed again for the activity, also when the question
    // fails.
    request.text = s.text;
    request.lang = st.lang;
    request.test = false;
    request.turn = static_cast<int>(turn);
    // Only a turn that follows an answered one waits; the first turn of a run always passes 0.
    request.waitIdleMs = st.answered ? followup : 0;
    request.signal = s.signal;
    request.redact = s.redact;
    // The callback owns the service, the token and the grant, so it stays valid however long the
    // ask service keeps it.
    request.stillGranted = [self = shared_from_this(), token = s.tokenId,
                            grant = BotGrant{*st.botKey, st.sessionId.value_or("")}] {
        return self->stillGranted(token, grant);
    };

    std::optional<AskResult> result;
    try {
        // Without an ask function the result stays empty, and the run closes with "error" just as
        // after an exception.
        if (opt_.ask)
            result = co_await opt_.ask(std::move(request));
    } catch (...) {
        result.reset();
    }
    if (!result)
        co_return close(s, st, "error");

    const bool answered = result->outcome == "answered";
    runs_->update(s.run, [answered](RunState& x) { x.answered = answered; });
    // With last at 10, an answer at step 9 listens again and one at step 10 ends the run.
    const bool listen = answered && !result->ended && s.step < st.last;
    if (!listen)
        runs_->finish(s.run);

    LogEvent event{{"event", "conversation"},
                   {"run", RunStoreBase::logId(s.run)},
                   {"step", s.step},
                   {"turn", turn},
                   {"outcome", result->outcome},
                   {"next", listen ? "listen" : "end"}};
    if (result->ended)
        event.insert_or_assign("bot_end", true);
    log(std::move(event));

    StepActivity done = activity(result->outcome, s.step, st.botKey, st.botName);
    done.question = s.text;
    LoopResponse response{result->text, std::string(m.more), Mode::v1, listen ? Next::listen : Next::end, s.run};
    // Moved last, because the outcome and the text are still read from the result above.
    done.ask = std::move(*result);
    co_return StepReply{std::move(response), std::move(done)};
}

asio::awaitable<StepReply> ConversationService::start(ConversationStep s)
{
    auto self = shared_from_this();
    const Messages& m = Messages::of(s.lang);
    const ChooserText& texts = ChooserText::of(s.lang);

    RunState st;
    st.botKey = s.botKey;
    st.sessionId = s.sessionId;
    st.lang = s.lang;
    // A loop asking for 25 steps gets 10, and a negative number becomes 0.
    st.last = std::clamp<std::int64_t>(s.last, 0, Conversation::steps);

    LoopResponse response{"", std::string(m.more), Mode::v2, s.last <= 0 ? Next::end : Next::listen, ""};
    std::optional<StepActivity> done;
    // Turns the prepared opening into a final one. The run is still started below and finished at
    // once, so this reply has a run id as well.
    auto closing = [&](std::string_view say, std::string outcome) {
        response.say = say;
        response.mode = Mode::v1;
        response.next = Next::end;
        done = activity(std::move(outcome), 0);
    };

    if (!s.botKey && s.entry) {
        st.entry = true;
        st.prompt = PhraseRow::of(s.lang).promptWithoutBot;
        const std::vector<EntryChoice> choices = co_await EntryDialogue::menuChoices(*s.entry);
        if (choices.size() == 1) {
            const EntryChoice& c = choices.front();
            // A single bot is pinned without a menu. The phase stays Pinned and justChosen false,
            // so the next step bypasses the dialogue.
            if (co_await EntryDialogue::pinned(*s.entry, c.grant())) {
                st.botKey = c.key;
                st.sessionId = c.sessionId;
                st.botName = c.name;
                response.say = texts.chosen(c.spoken(), st.prompt);
                done = activity("chosen", 0, c.key, c.name);
            } else {
                closing(m.botNotConfigured, "revoked");
            }
        } else if (choices.size() >= 2) {
            // The offered list is kept with the run, so the next step is matched against the menu
            // the user heard.
            st.phase = Choosing{choices, 0};
            // Choosing takes one step and asking another: with last at 2, step 1 picks the bot and
            // step 2 asks it, while last at 1 would leave no step for the question.
            if (s.last > 1) {
                response.say = texts.menu(choices);
                response.next = Next::listen;
            } else {
                closing(texts.notFound, "no-match");
            }
        } else {
            closing(m.botNotConfigured, "not-configured");
        }
    } else {
        // No activity is set on this path, so a plain opening is not recorded.
        response.say = openingPrompt(s.prompt);
    }

    // Read now, because the response is moved into the store's callback next.
    const bool ends = response.next == Next::end;
    auto started = runs_->start(s.tokenId, std::move(st),
                                [reply = StepReply{std::move(response), std::move(done)}](std::string id) {
                                    return opening(reply, std::move(id));
                                });
    // Finishing comes after the start, since only then is there an id; the opening reply is still
    // awaited from the started run below.
    if (ends)
        runs_->finish(started.id);
    log({{"event", "conversation"}, {"run", RunStoreBase::logId(started.id)}, {"step", 0}});
    co_return co_await started.response->result();
}

} // namespace velmora
