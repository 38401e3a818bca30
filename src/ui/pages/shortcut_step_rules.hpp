#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/lang.hpp"
#include "ui/kit/kit_enums.hpp"
#include "ui/model/model_types.hpp"
#include "ui/snapshot.hpp"

namespace velmora {

// What the user chose on the Shortcut page so far; a new page starts from these values.
struct ShortcutChoices {
    std::string bot;  // the bot of a one-bot Shortcut
    bool entry = false;
    std::optional<std::set<std::string>> picked;  // ticked entry bots; none until the first tick
    std::string name;                             // "": the suggested name
    std::optional<std::string> lang;              // none: the gateway's Siri language
    bool conversation = true;
    std::string url;                          // "": the current gateway address
    std::optional<std::string> replaces;      // "" names no Shortcut, so nothing is replaced

    bool operator==(const ShortcutChoices&) const = default;
};

// One bot of the entry list.
struct EntryBotRow {
    std::string key;
    std::string name;
    bool ticked = false;
    bool enabled = true;
    int number = 0;  // 1-based place among the chosen bots, 0 when not ticked

    bool operator==(const EntryBotRow&) const = default;
};

// The Shortcut page's rules, from its choices and the model's snapshot.
namespace ShortcutStep {

// An entry Shortcut offers at most this many bots.
inline constexpr std::size_t maxEntryBots = 9;
// The wait after an edit before the next preview, once one is shown.
inline constexpr int debounceMs = 180;
// How long "made" shows before the page moves on.
inline constexpr int doneMs = 650;

// The bots of an entry Shortcut, in the snapshot's order: the ticked ones, or without ticks the
// first nine.
std::vector<std::string> chosen(const ShortcutChoices& c, const Snapshot& s);
// There is something to make a Shortcut for: a bot, or at least one entry bot.
bool hasTarget(const ShortcutChoices& c, const Snapshot& s);
// What is previewed and made; typed texts go as they stand, empty ones as none.
ShortcutInput input(const ShortcutChoices& c, const Snapshot& s);
// A signature of everything the preview depends on: a new value asks for a new preview.
std::string key(const ShortcutChoices& c, const Snapshot& s, Lang uiLang);
// The make button is enabled.
bool canMake(bool hasTarget, bool previewCurrent, const std::optional<ShortcutPreview>& preview, bool previewFailed,
             ButtonPhase::Phase phase);
// The Shortcuts a new one may replace, newest first.
std::vector<TokenView> replaceable(const ShortcutChoices& c, const Snapshot& s);
std::vector<EntryBotRow> entryRows(const ShortcutChoices& c, const Snapshot& s);
// The choices after another bot was ticked or unticked.
ShortcutChoices tick(ShortcutChoices c, const Snapshot& s, const std::string& key, bool on);
// The choices with a pending draft taken over, a bot that is gone replaced by the first one and
// ticks of removed bots dropped.
ShortcutChoices sync(ShortcutChoices c, const std::optional<ShortcutDraft>& draft, const Snapshot& s);
// The choices after a Shortcut was made from them.
ShortcutChoices afterMaking(ShortcutChoices c);

// The text key of the phrase hint for a problem code.
std::string_view hintKey(std::string_view code);
// The text key of an issued Shortcut's state.
std::string_view stateLabelKey(const TokenView& token);

// The make button's title keys.
struct Titles {
    std::string_view title;
    std::string_view busy;
    std::string_view done;
    std::string_view failed;
    bool operator==(const Titles&) const = default;
};
// `asksConsent`: making will first ask for the consent to sign.
Titles titles(bool asksConsent);
// Making asks for the consent to sign: it was not given, and there is a way to sign.
bool asksConsent(bool appleSigning, bool canSign);

} // namespace ShortcutStep

} // namespace velmora
