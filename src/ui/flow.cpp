/*
 * Works out from a snapshot which setup steps are done or open, which page to show, and which
 * Shortcuts can be replaced or should be made again. progress() is the base of the page rules:
 * landing, start page, next page and the "set up" test all read its result, so a change there
 * moves them together. The token rules filter the snapshot's list instead and hand back copies.
 * Nothing here changes the snapshot or keeps state between calls.
 */
#include "ui/flow.hpp"

#include <algorithm>

#include "core/text/url.hpp"
#include "ui/raw_names.hpp"

namespace velmora {

namespace {

constexpr RawNames<Page, 8> pageNames{
    {"home", "account", "bot", "shortcut", "install", "shortcuts", "settings", "help"}};

bool isLiveAsk(const TokenView& t)
{
    return t.state != TokenState::retired && t.kind == TokenKind::ask;
}

// Live ask tokens that pass `fits`, the newest (last issued) first.
template <class Fits>
std::vector<TokenView> newestFirst(const Snapshot& s, Fits&& fits)
{
    // Walks the list backwards, so the newest-first result relies on the snapshot listing tokens
    // in the order they were issued.
    std::vector<TokenView> out;
    for (auto it = s.tokens.rbegin(); it != s.tokens.rend(); ++it)
        if (isLiveAsk(*it) && fits(*it))
            out.push_back(*it);
    return out;
}

// An id outside the candidates, such as one retired in the meantime, gives none instead of being
// passed on.
std::optional<std::string> requestedAmong(const std::vector<TokenView>& candidates,
                                          const std::optional<std::string>& requested)
{
    if (!requested)
        return std::nullopt;
    for (const auto& t : candidates)
        if (t.id == *requested)
            return requested;
    return std::nullopt;
}

// An active Shortcut, or a pending one that was used or has its file, counts as made.
bool countsAsMade(const TokenView& t)
{
    return t.state == TokenState::active || (t.state == TokenState::pending && (t.usedAt || t.hasFile));
}

} // namespace

std::string_view rawValue(Page page)
{
    return pageNames.of(page);
}

std::optional<Page> pageFrom(std::string_view raw)
{
    return pageNames.from(raw);
}

bool isStep(Page page)
{
    return std::find(setupSteps.begin(), setupSteps.end(), page) != setupSteps.end();
}

namespace Flow {

// Each condition builds on the one before: without a usable key there is no bot, and without a bot
// no token counts. For an unchecked key and no bots, account is done, bot is open but not done,
// and shortcut and install are both closed.
std::map<Page, StepState> progress(const Snapshot& s)
{
    const bool keyUsable = s.credential && s.credential->access != AcceptedState::rejected;
    const bool hasBot = keyUsable && !s.bots.empty();
    const auto anyAsk = [&](auto&& test) {
        return std::any_of(s.tokens.begin(), s.tokens.end(),
                           [&](const TokenView& t) { return t.kind == TokenKind::ask && test(t); });
    };
    const bool made = hasBot && anyAsk([](const TokenView& t) { return t.state != TokenState::retired; });
    const bool installed = hasBot && anyAsk([](const TokenView& t) { return t.state == TokenState::active; });
    // Install opens with the bot, not with a made Shortcut, so it can be shown while the shortcut
    // step is still undone.
    return {
        {Page::account, {keyUsable, true}},
        {Page::bot, {hasBot, keyUsable}},
        {Page::shortcut, {made, hasBot}},
        {Page::install, {installed, hasBot}},
    };
}

bool isSetUp(const Snapshot& s)
{
    // Since install depends on the key and the bot too, a rejected key makes this false even while
    // active tokens exist.
    return progress(s).at(Page::install).done;
}

bool canOpen(Page page, const Snapshot& s)
{
    return !isStep(page) || progress(s).at(page).open;
}

Page landing(Page page, const Snapshot& s)
{
    const auto steps = progress(s);
    if (!isStep(page) || steps.at(page).open)
        return page;
    // A closed step means the key or the bot is missing, so this loop finds an undone step. Asking
    // for install without a credential lands on account.
    for (Page step : setupSteps)
        if (!steps.at(step).done)
            return step;
    return Page::account;
}

Page startPage(const Snapshot& s)
{
    const auto steps = progress(s);
    if (steps.at(Page::install).done)
        return Page::home;
    // With a bot and no tokens this gives shortcut; with one pending ask token, shortcut is done
    // and the result is install.
    for (Page step : setupSteps)
        if (!steps.at(step).done && steps.at(step).open)
            return step;
    return Page::shortcut;
}

// Only the move on from account looks at the snapshot; the later steps advance even when their own
// goal is not reached.
Page next(Page after, const Snapshot& s)
{
    switch (after) {
    case Page::account:
        return progress(s).at(Page::bot).open ? Page::bot : Page::account;
    case Page::bot:
        return Page::shortcut;
    case Page::shortcut:
        return Page::install;
    case Page::install:
        return Page::home;
    default:
        return after;
    }
}

std::optional<std::string> hostPort(std::string_view address)
{
    const auto u = Url::split(address);
    if (!u || u->host.empty())
        return std::nullopt;
    // Scheme and path are left out, so a change in those alone does not make needsUpdate report a
    // difference.
    return u->port ? u->host + ":" + std::to_string(*u->port) : u->host;
}

bool needsUpdate(const TokenView& token, const Snapshot& s)
{
    if (token.state == TokenState::retired || !token.builtFor)
        return false;
    const auto current = hostPort(s.gatewayURL);
    // A current address without a usable host counts as different. A file built for "den:18927"
    // also needs an update once the gateway is at "den:18930".
    return !current || *token.builtFor != *current;
}

bool asksUsage(const Snapshot& s, bool running, bool forcedOff)
{
    return running && isSetUp(s) && !forcedOff && !s.usageAsked;
}

std::vector<TokenView> replaceable(const Snapshot& s, std::string_view bot)
{
    return newestFirst(s, [&](const TokenView& t) { return t.bot() == bot; });
}

std::vector<TokenView> replaceable(const Snapshot& s, const std::vector<std::string>& entryBots)
{
    return newestFirst(s, [&](const TokenView& t) {
        // The token's bots must all be in the new entry: for an entry of a and b, a token for a
        // alone qualifies, one for a and c does not. The empty test is needed because all_of is
        // true for an empty list.
        return !t.bots.empty() && std::all_of(t.bots.begin(), t.bots.end(), [&](const std::string& key) {
                   return std::find(entryBots.begin(), entryBots.end(), key) != entryBots.end();
               });
    });
}

std::optional<std::string> defaultReplaces(const Snapshot& s, std::string_view bot,
                                           const std::optional<std::string>& requested)
{
    return requestedAmong(replaceable(s, bot), requested);
}

std::optional<std::string> defaultReplaces(const Snapshot& s, const std::vector<std::string>& entryBots,
                                           const std::optional<std::string>& requested)
{
    return requestedAmong(replaceable(s, entryBots), requested);
}

std::vector<TokenView> languageSuggestion(const Snapshot& s)
{
    const Lang current = Langs::langOfSiri(s.siriLang);
    if (!s.siriLangBefore)
        return {};
    const Lang before = Langs::langOfSiri(s.siriLangBefore);
    // Languages are compared after langOfSiri, so two Siri languages that map to the same Lang
    // suggest nothing.
    if (before == current)
        return {};
    std::vector<TokenView> out;
    for (const auto& t : s.tokens) {
        if (!isLiveAsk(t) || Langs::langOfSiri(t.siriLang) != before || t.bots.empty())
            continue;
        // A Shortcut with any bot gone from the snapshot is skipped, as it could not be made again
        // for the same bots.
        if (!std::all_of(t.bots.begin(), t.bots.end(), [&](const std::string& key) { return s.bot(key) != nullptr; }))
            continue;
        // A token drops out of the suggestion once a counterpart in the current language has the
        // same mode and equal bots. A pending counterpart that has neither been used nor has its
        // file does not count, so the suggestion stays.
        const bool remade = std::any_of(s.tokens.begin(), s.tokens.end(), [&](const TokenView& o) {
            return o.id != t.id && o.kind == TokenKind::ask && o.mode == t.mode && o.bots == t.bots &&
                   Langs::langOfSiri(o.siriLang) == current && countsAsMade(o);
        });
        if (!remade)
            out.push_back(t);
    }
    return out;
}

} // namespace Flow

} // namespace velmora
