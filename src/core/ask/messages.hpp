#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/ask/slot_text.hpp"
#include "core/store/lang.hpp"

namespace velmora {

// Every refusal, failure and fixed turn of phrase a Shortcut speaks, in one reply language.
// `busy`, `inFlight` and `noReplyInTime` take the bot's display name.
struct Messages {
    SlotText busy;
    SlotText inFlight;
    std::string_view notSent;
    SlotText noReplyInTime;
    std::string_view refused;
    std::string_view unspeakable;
    std::string_view wrongScript;
    std::string_view emptyQuestion;
    std::string_view tooLong;
    std::string_view badToken;
    std::string_view forbiddenBot;
    std::string_view botNotConfigured;
    std::string_view authFailed;
    std::string_view upstreamDown;
    std::string_view rateLimited;
    std::string_view internalError;
    std::string_view more;    // the follow-up prompt of a conversation turn
    std::string_view goodbye; // spoken when a conversation ends
    std::string_view restart; // the conversation must be started again

    // One record per reply language, in allReplyLangs order.
    static const std::array<Messages, 11>& catalog();
    // English for none.
    static const Messages& of(std::optional<ReplyLang> lang);
    // By exact reply-language code ("pt-BR", "zh-TW", ...); English for none or any other text.
    static const Messages& ofCode(const std::optional<std::string>& code);
};

// The spoken texts of the gateway's wait-time probe.
namespace Catalogs {

// Seconds waited at each probe, taken in turn.
inline constexpr std::array<int, 9> probeSteps{5, 10, 15, 20, 25, 30, 40, 50, 58};

// "Waited <n> seconds." in the reply language (Russian with its plural forms).
std::string probeText(ReplyLang lang, long long seconds);

} // namespace Catalogs

} // namespace velmora
