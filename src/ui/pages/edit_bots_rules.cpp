/*
 * Plain functions without state of their own. startPicked() gives the first set of ticks, chosen()
 * turns a set of ticks into an ordered list, and the limit, the numbers, the warnings and the save
 * check work from that list or its size, so they agree with what is stored.
 */
#include "ui/pages/edit_bots_rules.hpp"

#include <algorithm>

#include "core/conversation/chooser.hpp"
#include "core/store/lang.hpp"

namespace velmora::EditBotsRules {

std::set<std::string> startPicked(const TokenView& token, const Snapshot& s)
{
    std::set<std::string> picked;
    for (const auto& key : token.bots)
        if (s.bot(key))
            picked.insert(key);
    return picked;
}

std::vector<std::string> chosen(const std::vector<BotView>& bots, const std::set<std::string>& picked)
{
    std::vector<std::string> out;
    // Walking the bots rather than the set gives the list's order and drops keys without a bot;
    // the search in the output keeps a repeated key from counting twice.
    for (const auto& bot : bots)
        if (picked.contains(bot.key) && std::find(out.begin(), out.end(), bot.key) == out.end())
            out.push_back(bot.key);
    return out;
}

bool canTick(bool ticked, std::size_t chosenCount)
{
    // With eight chosen a clear box can still be ticked, with nine it cannot.
    return ticked || chosenCount < limit;
}

int number(const std::vector<std::string>& chosen, const std::string& key)
{
    const auto it = std::find(chosen.begin(), chosen.end(), key);
    // The distance from the start counts from 0, so one is added and 0 stays free for a bot that
    // is not chosen.
    return it == chosen.end() ? 0 : int(it - chosen.begin()) + 1;
}

std::vector<std::string> numberOnly(const std::vector<std::string>& chosen, const Snapshot& s,
                                    const std::string& siriLang)
{
    std::vector<EntryChoice> choices;
    for (const auto& key : chosen)
        if (const BotView* bot = s.bot(key))
            choices.push_back(EntryChoice{bot->key, bot->sessionId, bot->name, {}});
    return Chooser::ambiguousNames(choices, info(Langs::langOfSiri(siriLang)).reply);
}

bool canSave(const std::vector<std::string>& chosen, bool saving)
{
    return !chosen.empty() && !saving;
}

} // namespace velmora::EditBotsRules
