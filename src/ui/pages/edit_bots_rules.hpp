#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "ui/snapshot.hpp"

// The rules of the sheet that chooses the bots of an entry Shortcut: which boxes are ticked at
// the opening, the order the choice is stored in, the limit, the numbers and the warnings. Only
// configured bots count: a key whose bot was removed is neither shown, counted nor stored, so it
// can never hold the sheet at its limit.
namespace velmora::EditBotsRules {

// A spoken menu offers at most nine bots (its numbers are one to nine).
inline constexpr std::size_t limit = 9;

// The token's bots that are still configured.
std::set<std::string> startPicked(const TokenView& token, const Snapshot& s);
// The picked keys of configured bots, in the bot list's order (never the order of ticking).
std::vector<std::string> chosen(const std::vector<BotView>& bots, const std::set<std::string>& picked);
// A ticked box can always be cleared; a clear one can be ticked while fewer than nine are chosen.
bool canTick(bool ticked, std::size_t chosenCount);
// The bot's number in the spoken menu (1 for the first chosen), 0 when it is not chosen.
int number(const std::vector<std::string>& chosen, const std::string& key);
// The chosen bots' names that no spoken name can pick, only their number, as the Shortcut's Siri
// language hears them (English when it has none). Needs the chooser's tables (Chooser::prepare).
std::vector<std::string> numberOnly(const std::vector<std::string>& chosen, const Snapshot& s,
                                    const std::string& siriLang);
bool canSave(const std::vector<std::string>& chosen, bool saving);

} // namespace velmora::EditBotsRules
