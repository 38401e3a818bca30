#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "core/ask/messages.hpp"
#include "core/conversation/conversation_types.hpp"
#include "core/store/log.hpp"

// Choosing a bot by voice at the start of an entry run: the menu, near matches to confirm, one
// second chance, one way back to the menu right after a choice.
namespace velmora::EntryDialogue {

// Reads the user's reply of an entry run that is choosing or confirming a bot, or has just chosen
// one. Gives the step's reply (having changed the run through the store and logged one
// "conversation" event), or none when the reply is an ordinary question for the chosen bot (nothing
// changed, nothing logged). Runs inside the step's task; never fails.
asio::awaitable<std::optional<StepReply>> choose(ConversationRunState state, std::string text, std::int64_t step,
                                                 std::string run, std::shared_ptr<ConversationRuns> runs,
                                                 EntryContext entry, const Messages& m, LogFn log);

// The entry's list of bots cut to the menu's 9; empty when the call fails.
asio::awaitable<std::vector<EntryChoice>> menuChoices(EntryContext entry);
// The entry's admission for a bot; false when the call fails.
asio::awaitable<bool> pinned(EntryContext entry, BotGrant grant);

} // namespace velmora::EntryDialogue
