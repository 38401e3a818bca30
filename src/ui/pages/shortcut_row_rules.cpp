/*
 * Turns an issued Shortcut into the texts, status and menu flags of its row, and into the drafts
 * that remake it. details() assembles its line from the bot names, the language and the labels of
 * kinds(), while status() combines the setup progress with the token's own state. The functions
 * work on what they are passed; the one thing kept between calls is the cache of date formatters
 * in made().
 */
#include "ui/pages/shortcut_row_rules.hpp"

#include <map>
#include <memory>

#include <unicode/datefmt.h>

#include "core/store/lang.hpp"
#include "core/text/text.hpp"
#include "ui/flow.hpp"

namespace velmora::ShortcutRowRules {

namespace {

// Empty parts are skipped, and the separator is added only once something has been written, so no
// separator is doubled or left at an end: "A", "" and "B" joined by ", " give "A, B".
std::string join(const std::vector<std::string>& parts, std::string_view between)
{
    std::string out;
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out.append(between);
        out.append(part);
    }
    return out;
}

bool isMode(const TokenView& token, ShortcutMode mode)
{
    // The token's mode is optional, and an unset one equals no mode, so the answer is then false
    // without a separate check.
    return token.mode == mode;
}

std::optional<std::string> firstBot(const TokenView& token)
{
    return token.bots.empty() ? std::string() : token.bots.front();
}

} // namespace

std::string details(const TokenView& token, const Snapshot& s, const Tr& tr)
{
    std::vector<std::string> names;
    for (const auto& key : token.bots) {
        const BotView* bot = s.bot(key);
        names.push_back(bot ? bot->name : key);
    }
    // With bots "a", named Ann, and "b", no longer configured, the first part is "Ann, b". A token
    // without bots gives an empty first part, which the outer join drops, so the line then starts
    // with the language.
    std::vector<std::string> parts{join(names, ", "), std::string(info(Langs::langOfSiri(token.siriLang)).name)};
    for (auto& label : kinds(token, tr))
        parts.push_back(std::move(label));
    return join(parts, " \u00B7 ");
}

std::vector<std::string> kinds(const TokenView& token, const Tr& tr)
{
    std::vector<std::string> out;
    // An ask Shortcut adds no label here and neither does the single mode below, so the ordinary
    // Shortcut has none unless it belongs to another account.
    if (token.kind == TokenKind::probe)
        out.push_back(tr.kindProbe());
    else if (token.kind == TokenKind::lab)
        out.push_back(tr.kindLab());
    if (token.mode) {
        switch (*token.mode) {
        case ShortcutMode::conversation:
            out.push_back(tr.modeConversation());
            break;
        case ShortcutMode::entry:
            out.push_back(tr.modeEntry());
            break;
        case ShortcutMode::legacy:
            out.push_back(tr.modeLegacy());
            break;
        case ShortcutMode::single:
            break;
        }
    }
    if (token.otherAccount)
        out.push_back(tr.otherAccountNote());
    return out;
}

std::string made(const TokenView& token, const Tr& tr)
{
    // A formatter is costly to make; rows are formatted again at every language change.
    thread_local std::map<std::string, std::unique_ptr<icu::DateFormat>> formatters;
    const icu::Locale locale = tr.locale();
    // The cache has one formatter per locale name and per thread, so a formatter is never shared
    // between threads. If making one fails, the entry stays null and the next call tries again.
    auto& formatter = formatters[locale.getName()];
    if (!formatter)
        formatter.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                                locale));
    if (!formatter)
        return {};
    icu::UnicodeString out;
    // ICU reads a UDate as milliseconds since the start of 1970, and createdAt is passed on
    // without scaling.
    formatter->format(UDate(token.createdAt), out);
    return Text::toUtf8(out);
}

ShortcutStatus status(const TokenView& token, const Snapshot& s)
{
    const auto progress = Flow::progress(s);
    const auto account = progress.find(Page::account);
    // Without an account entry in the progress, the key counts as not usable.
    const bool keyUsable = account != progress.end() && account->second.done;
    return ShortcutStatuses::of(token, Flow::needsUpdate(token, s), keyUsable);
}

// ShortcutRowPresenter compares these names to choose the mark and the prominent button, so
// renaming "working" or "needsUpdate" here means changing it there too.
std::string_view statusName(ShortcutStatus status)
{
    switch (status) {
    case ShortcutStatus::working:
        return "working";
    case ShortcutStatus::notUsedYet:
        return "notUsedYet";
    case ShortcutStatus::needsUpdate:
        return "needsUpdate";
    case ShortcutStatus::retired:
        return "retired";
    case ShortcutStatus::needsKey:
        return "needsKey";
    }
    return "notUsedYet";
}

Menu menu(const TokenView& token)
{
    Menu m;
    // Probe and lab Shortcuts get neither of the two remake entries. An ask Shortcut in entry mode
    // can change its language but not its conversation setting, and it is the one that offers
    // editing the bots.
    const bool ask = token.kind == TokenKind::ask;
    const bool entry = isMode(token, ShortcutMode::entry);
    m.changeLanguage = ask;
    m.conversation = ask && !entry;
    m.conversationOn = isMode(token, ShortcutMode::conversation);
    m.editBots = entry;
    return m;
}

ShortcutDraft languageDraft(const TokenView& token)
{
    const bool entry = isMode(token, ShortcutMode::entry);
    // An entry Shortcut's draft names no single bot. The language is the present one, as the user
    // picks the new one on the page, and the id tells which Shortcut the remake replaces.
    return ShortcutDraft{entry ? std::nullopt : firstBot(token), token.id, entry, token.siriLang,
                         isMode(token, ShortcutMode::conversation)};
}

ShortcutDraft conversationDraft(const TokenView& token)
{
    // The last value is the switch: a token in conversation mode gives false, one in any other
    // mode or without a mode gives true. The entry flag is fixed to false because menu() does not
    // offer this for entry Shortcuts.
    return ShortcutDraft{firstBot(token), token.id, false, token.siriLang, !isMode(token, ShortcutMode::conversation)};
}

std::string revokeTitle(const TokenView& token, const Tr& tr)
{
    return Tr::fmt(tr.confirmRevoke(), {{"name", token.label}});
}

std::string revokeMessage(const Tr& tr)
{
    return tr.sentences(tr.confirmRevokeBody(), tr.deleteNote());
}

} // namespace velmora::ShortcutRowRules
