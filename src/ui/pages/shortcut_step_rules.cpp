/*
 * Pure functions that derive what the page previews, makes and shows from the user's choices and a
 * snapshot; no state is kept between calls. chosen() is the base for entry Shortcuts: the target
 * check, the input, the preview key, the rows and a tick all start from its list and so agree on
 * the bots. sync() and afterMaking() hand back adjusted choices for the next round.
 */
#include "ui/pages/shortcut_step_rules.hpp"

#include <algorithm>

#include "ui/flow.hpp"

namespace velmora::ShortcutStep {

namespace {

std::optional<std::string> given(const std::string& text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

std::vector<std::string> chosen(const ShortcutChoices& c, const Snapshot& s)
{
    std::vector<std::string> out;
    for (const auto& bot : s.bots) {
        // No set means no tick yet, so every bot passes. An empty set is different: the user
        // unticked them all, and no bot is chosen.
        if (c.picked ? c.picked->contains(bot.key) : true)
            out.push_back(bot.key);
    }
    // Only the default is cut: 12 bots without ticks give the first nine. A picked set is not cut
    // here; its limit rests on entryRows() disabling further ticks.
    if (!c.picked && out.size() > maxEntryBots)
        out.resize(maxEntryBots);
    return out;
}

bool hasTarget(const ShortcutChoices& c, const Snapshot& s)
{
    return c.entry ? !chosen(c, s).empty() : !c.bot.empty();
}

ShortcutInput input(const ShortcutChoices& c, const Snapshot& s)
{
    ShortcutInput in;
    in.name = given(c.name);
    in.url = given(c.url);
    in.siriLang = c.lang;
    in.entry = c.entry;
    if (c.entry) {
        in.bots = chosen(c, s);
        // The default depends on the target bots, so they are worked out first.
        in.replaces = Flow::defaultReplaces(s, in.bots, c.replaces);
    } else {
        in.bot = c.bot;
        in.replaces = Flow::defaultReplaces(s, c.bot, c.replaces);
        in.conversation = c.conversation;
    }
    return in;
}

std::string key(const ShortcutChoices& c, const Snapshot& s, Lang uiLang)
{
    std::string bots;
    for (const auto& b : s.bots)
        bots += b.key + "=" + b.name;
    std::string tokens;
    for (const auto& t : s.tokens)
        tokens += t.id + std::string(text(t.state)) + t.label + joined(t.bots, ",");
    // The replaced id comes from input(), not from the raw choice, so a default that shifts with
    // the snapshot also changes the key. Bot "a" named "Hi", with no address and nothing replaced,
    // begins "a|Hi||-|".
    return joined({c.entry ? "entry:" + joined(chosen(c, s), ",") : c.bot, c.name, c.url,
                   input(c, s).replaces.value_or("-"), c.lang.value_or(s.siriLang), std::string(code(s.phoneLang)),
                   std::string(code(uiLang)), bots, tokens},
                  "|");
}

bool canMake(bool target, bool previewCurrent, const std::optional<ShortcutPreview>& preview, bool previewFailed,
             ButtonPhase::Phase phase)
{
    // An older preview stays stored while a newer one loads, so having one is not enough: it must
    // also be current. Of the phases, only Busy disables the button.
    return target && previewCurrent && preview && !preview->blocking() && !previewFailed && phase != ButtonPhase::Busy;
}

std::vector<TokenView> replaceable(const ShortcutChoices& c, const Snapshot& s)
{
    return c.entry ? Flow::replaceable(s, chosen(c, s)) : Flow::replaceable(s, c.bot);
}

std::vector<EntryBotRow> entryRows(const ShortcutChoices& c, const Snapshot& s)
{
    const auto keys = chosen(c, s);
    std::vector<EntryBotRow> out;
    for (const auto& bot : s.bots) {
        const auto at = std::find(keys.begin(), keys.end(), bot.key);
        const bool ticked = at != keys.end();
        // Ticked rows stay enabled at the limit, or nobody could untick one to make room. The
        // number is the place in keys plus one: the third chosen bot shows 3.
        out.push_back(EntryBotRow{bot.key, bot.name, ticked, ticked || keys.size() < maxEntryBots,
                                  ticked ? int(at - keys.begin()) + 1 : 0});
    }
    return out;
}

ShortcutChoices tick(ShortcutChoices c, const Snapshot& s, const std::string& key, bool on)
{
    // Starting from chosen() turns the default into explicit ticks. With 12 bots and none picked,
    // unticking the first leaves eight; the last three stay out.
    const auto keys = chosen(c, s);
    std::set<std::string> set(keys.begin(), keys.end());
    if (on)
        set.insert(key);
    else
        set.erase(key);
    c.picked = std::move(set);
    // The bots changed, so an earlier replacement choice is dropped and input() falls back to the
    // default for the new set.
    c.replaces.reset();
    return c;
}

ShortcutChoices sync(ShortcutChoices c, const std::optional<ShortcutDraft>& draft, const Snapshot& s)
{
    if (draft) {
        c.entry = draft->entry;
        if (draft->bot)
            c.bot = *draft->bot;
        // A language equal to the gateway's is stored as none, so the choice keeps following the
        // gateway's when that changes.
        c.lang = draft->siriLang && *draft->siriLang != s.siriLang ? draft->siriLang : std::nullopt;
        c.conversation = draft->conversation;
        c.name.clear();
        c.replaces = draft->replaces;
    }
    // Runs after the draft, so a draft naming a removed bot is corrected too. Without bots the key
    // becomes "", which hasTarget() reads as no target.
    if (!s.bot(c.bot))
        c.bot = s.bots.empty() ? std::string() : s.bots.front().key;
    if (c.picked) {
        // The set may end up empty but stays set, so the first nine do not come back as a default.
        std::erase_if(*c.picked, [&](const std::string& key) { return !s.bot(key); });
    }
    return c;
}

// Kind, bot, ticks and address are kept, so the next Shortcut starts with the same target.
ShortcutChoices afterMaking(ShortcutChoices c)
{
    c.name.clear();
    c.lang.reset();
    c.conversation = true;
    c.replaces.reset();
    return c;
}

std::string_view hintKey(std::string_view code)
{
    if (code == "wrong-script")
        return "hintScript";
    if (code == "bad-start")
        return "hintStart";
    return "hintOther";
}

std::string_view stateLabelKey(const TokenView& token)
{
    switch (token.state) {
    case TokenState::active:
        return "stateActive";
    case TokenState::retired:
        return "stateRetired";
    case TokenState::pending:
        break;
    }
    // Only pending tokens get here; one that has been used already counts as being tried.
    return token.usedAt ? "stateTrying" : "statePending";
}

Titles titles(bool asksConsent)
{
    if (!asksConsent)
        return Titles{"build", "building", "built", "retry"};
    // A failed attempt keeps the signing title, because the next press still has to ask for
    // consent.
    return Titles{"signAndMake", "building", "built", "signAndMake"};
}

bool asksConsent(bool appleSigning, bool canSign)
{
    return canSign && !appleSigning;
}

} // namespace velmora::ShortcutStep
