#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/ask/ask_types.hpp"
#include "core/async/cancel_signal.hpp"
#include "core/conversation/chooser.hpp"
#include "core/conversation/loop_response.hpp"
#include "core/conversation/run_store.hpp"
#include "core/store/lang.hpp"
#include "core/store/token_record.hpp"

// The values a conversation step travels in, shared by the conversation service and the entry dialogue.
namespace velmora {

// What the voice API lends an entry step: the bots the calling Shortcut may choose now, and the
// admission of its token for the chosen one. Neither fails.
struct EntryContext {
    // The token's granted bots still configured with the granted session, in grant order; empty when
    // the token is no longer valid.
    std::function<asio::awaitable<std::vector<EntryChoice>>()> choices;
    // True only when the token is now admitted for exactly that bot (key and session).
    std::function<asio::awaitable<bool>(BotGrant)> pin;
};

// One step of a conversation or entry Shortcut as the voice API hands it over.
struct ConversationStep {
    std::string run;        // empty when the request names none
    std::int64_t step = -1; // 0 opens a run; -1 when the request has none
    std::int64_t last = 0;  // the loop's last step number; read at step 0 only
    std::string text;       // what the user said, as received
    std::string prompt;     // the opening prompt; read at step 0 only
    std::optional<std::string> botKey;    // the bot the token's grant names; none for an entry Shortcut
    std::optional<std::string> sessionId;
    std::string tokenId;
    ReplyLang lang = ReplyLang::en;
    std::shared_ptr<CancelSignal> signal; // passed on to every question
    std::vector<std::string> redact;      // removed from replies: the request's own token
    std::optional<EntryContext> entry;    // only when the token names no single bot
};

// What one step did, for the activity record. Texts of questions only here, never in the log.
struct StepActivity {
    std::string outcome;
    std::int64_t step = 0;
    std::optional<std::string> botKey;
    std::optional<std::string> botName;
    std::optional<std::string> question;
    std::optional<AskResult> ask;

    bool operator==(const StepActivity&) const = default;
};

struct StepReply {
    LoopResponse response;
    std::optional<StepActivity> activity;

    bool operator==(const StepReply&) const = default;
};

// Where the entry dialogue stands.
struct Choosing {
    std::vector<EntryChoice> snapshot; // the menu offered, at most 9
    int misses = 0;
    bool operator==(const Choosing&) const = default;
};
struct Confirming {
    EntryChoice candidate; // a near match waiting for yes or no
    std::vector<EntryChoice> snapshot;
    int misses = 0;
    bool operator==(const Confirming&) const = default;
};
struct Pinned {
    bool operator==(const Pinned&) const = default;
};
using ConversationPhase = std::variant<Choosing, Confirming, Pinned>;

// What the run store keeps of a conversation run.
struct ConversationRunState {
    std::optional<std::string> botKey;
    std::optional<std::string> sessionId;
    std::optional<std::string> botName; // set when the entry dialogue picks the bot
    ReplyLang lang = ReplyLang::en;
    std::int64_t last = 0;  // 0 to 10: a turn at or after it ends the run
    std::int64_t turns = 0; // questions asked so far
    bool answered = false;  // the last question was answered
    bool entry = false;     // opened by an entry Shortcut
    ConversationPhase phase = Pinned{};
    std::string prompt;      // spoken after a bot is chosen
    bool justChosen = false; // an exact choice pinned the bot at the previous step
    bool mayReturn = true;   // going back from a chosen bot to the menu is still possible (once)

    bool operator==(const ConversationRunState&) const = default;
};

using ConversationRuns = RunStore<ConversationRunState, StepReply>;

} // namespace velmora
