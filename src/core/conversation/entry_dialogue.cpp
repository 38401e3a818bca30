/*
 * Leads an entry run from a menu to one bot its token is admitted for. The run's phase in the
 * store drives it: Choosing holds the menu offered, Confirming a near match awaiting a yes, Pinned
 * the finished choice. choose() handles one step from its own copy of the state, writes each
 * change back through runs->update(), and returns a reply, or nothing when the text is for the
 * bot. Misses are counted across menu and confirmation, so a run cannot go round in them
 * endlessly.
 */
#include "core/conversation/entry_dialogue.hpp"

#include <utility>

#include "core/conversation/end_words.hpp"

namespace velmora::EntryDialogue {

namespace {

using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;

constexpr std::size_t menuSize = 9;

} // namespace

asio::awaitable<std::vector<EntryChoice>> menuChoices(EntryContext entry)
{
    std::vector<EntryChoice> list;
    try {
        if (entry.choices)
            list = co_await entry.choices();
    } catch (...) {
        // A failed lookup looks like an empty list, which callers answer as no bot being
        // configured.
        list.clear();
    }
    // With 12 bots only the first 9 are offered, and only those can be matched.
    if (list.size() > menuSize)
        list.resize(menuSize);
    co_return list;
}

asio::awaitable<bool> pinned(EntryContext entry, BotGrant grant)
{
    // Without a pin function nothing is admitted, so no bot can be chosen by default.
    if (!entry.pin)
        co_return false;
    try {
        co_return co_await entry.pin(std::move(grant));
    } catch (...) {
        co_return false;
    }
}

asio::awaitable<std::optional<StepReply>> choose(ConversationRunState state, std::string text, std::int64_t step,
                                                 std::string run, std::shared_ptr<ConversationRuns> runs,
                                                 EntryContext entry, const Messages& m, LogFn log)
{
    const ChooserText& texts = ChooserText::of(state.lang);
    const std::string more(m.more);

    auto event = [&](std::string_view outcome, Next next) {
        if (log)
            log({{"event", "conversation"},
                 {"run", RunStoreBase::logId(run)},
                 {"step", step},
                 {"outcome", outcome},
                 {"next", next == Next::listen ? "listen" : "end"}});
    };
    auto reply = [&](std::string_view outcome, std::string say, Mode mode, Next next, const EntryChoice* bot) {
        StepActivity activity{std::string(outcome), step, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        if (bot) {
            activity.botKey = bot->key;
            activity.botName = bot->name;
        }
        return StepReply{LoopResponse{std::move(say), more, mode, next, run}, std::move(activity)};
    };
    auto closing = [&](std::string_view outcome, std::string say, const EntryChoice* bot) {
        runs->finish(run);
        event(outcome, Next::end);
        return reply(outcome, std::move(say), Mode::v1, Next::end, bot);
    };
    // Listens again only while steps are left; otherwise the run closes not having found a bot.
    auto listening = [&](std::string_view outcome, std::string say, const EntryChoice* bot) {
        // This holds after a successful pin as well: a bot chosen at the last step could no longer
        // be asked anything.
        if (step >= state.last)
            return closing("no-match", std::string(texts.notFound), bot);
        event(outcome, Next::listen);
        return reply(outcome, std::move(say), Mode::v2, Next::listen, bot);
    };
    auto pin = [&](const EntryChoice& choice) -> asio::awaitable<bool> {
        const bool granted = co_await pinned(entry, choice.grant());
        if (granted) {
            // The bot, its session and the phase are written together and only after admission, so
            // a refused choice leaves no bot in the run.
            runs->update(run, [&choice](ConversationRunState& s) {
                s.botKey = choice.key;
                s.sessionId = choice.sessionId;
                s.botName = choice.name;
                s.phase = Pinned{};
            });
        }
        co_return granted;
    };
    // The first miss offers the menu again; the second closes the run.
    auto miss = [&](std::vector<EntryChoice> list, int misses, bool fresh) -> asio::awaitable<StepReply> {
        // Example: misses at 0 offers the menu and stores 1; misses at 1 closes the run.
        if (misses + 1 >= 2)
            co_return closing("no-match", std::string(texts.notFound), nullptr);
        // A fresh list is read after a refused pin, since the old one offered a bot that is no
        // longer admitted. Otherwise the same menu is repeated.
        if (fresh)
            list = co_await menuChoices(entry);
        if (list.empty())
            co_return closing("not-configured", std::string(m.botNotConfigured), nullptr);
        const std::string menu = texts.menu(list);
        runs->update(run, [&list, misses](ConversationRunState& s) { s.phase = Choosing{list, misses + 1}; });
        co_return listening("no-match", menu, nullptr);
    };

    const auto* choosing = std::get_if<Choosing>(&state.phase);
    const auto* confirming = std::get_if<Confirming>(&state.phase);
    const bool yes = Chooser::isYes(text, state.lang);
    const bool no = Chooser::isNo(text, state.lang);

    // While confirming, a word that is both an end word and a yes or no word is the answer.
    const bool answer = confirming && (yes || no);
    // The English "no" is also an end word: during a confirmation it rejects the candidate, but at
    // the menu it closes the run. In the Pinned phase end words are left to the caller.
    if ((choosing || confirming) && !answer && Conversation::isEndWord(text))
        co_return closing("end-word", std::string(m.goodbye), nullptr);

    if (confirming) {
        const Confirming c = *confirming;
        // Anything but a yes, silence included, counts as a miss.
        if (!yes)
            co_return co_await miss(c.snapshot, c.misses, false);
        if (!co_await pin(c.candidate))
            co_return co_await miss(c.snapshot, c.misses, true);
        // A confirmed bot is settled: a later "no" does not bring the menu back.
        runs->update(run, [](ConversationRunState& s) {
            s.justChosen = false;
            s.mayReturn = false;
        });
        co_return listening("chosen", texts.chosen(c.candidate.spoken(), state.prompt), &c.candidate);
    }

    if (choosing) {
        const Choosing c = *choosing;
        if (Conversation::norm(text).empty())
            co_return co_await miss(c.snapshot, c.misses, false);
        const Chooser::Match match = Chooser::match(text, c.snapshot, state.lang);
        // The index test protects the access to the snapshot just below.
        if (match.kind == Chooser::Match::Kind::none || match.index >= c.snapshot.size())
            co_return co_await miss(c.snapshot, c.misses, false);
        const EntryChoice& picked = c.snapshot[match.index];
        if (match.kind == Chooser::Match::Kind::fuzzy) {
            // The misses travel along, so rejecting the candidate after one earlier miss closes
            // the run.
            runs->update(run, [&](ConversationRunState& s) { s.phase = Confirming{picked, c.snapshot, c.misses}; });
            co_return listening("confirm", texts.confirm(picked.spoken()), &picked);
        }
        if (!co_await pin(picked))
            co_return co_await miss(c.snapshot, c.misses, true);
        // Lets the next step take this choice back with a "no", as the user was not asked to
        // confirm it.
        runs->update(run, [](ConversationRunState& s) { s.justChosen = true; });
        co_return listening("chosen", texts.chosen(picked.spoken(), state.prompt), &picked);
    }

    // Pinned: only a "no" right after an exact choice is the dialogue's.
    if (!state.justChosen || !no)
        co_return std::nullopt;
    // The way back is open once: after choosing, saying "no" and choosing again, a second "no"
    // closes the run.
    if (!state.mayReturn)
        co_return closing("no-match", std::string(texts.notFound), nullptr);
    std::vector<EntryChoice> fresh = co_await menuChoices(entry);
    if (fresh.empty())
        co_return closing("not-configured", std::string(m.botNotConfigured), nullptr);
    const std::string menu = texts.menu(fresh);
    // The bot is removed along with the phase change, so the run counts as having none until the
    // next pin, and the misses start again at 0.
    runs->update(run, [&fresh](ConversationRunState& s) {
        s.botKey.reset();
        s.sessionId.reset();
        s.botName.reset();
        s.justChosen = false;
        s.mayReturn = false;
        s.phase = Choosing{fresh, 0};
    });
    co_return listening("no-match", menu, nullptr);
}

} // namespace velmora::EntryDialogue
