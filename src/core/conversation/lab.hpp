#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversation/loop_response.hpp"
#include "core/store/lang.hpp"
#include "core/store/log.hpp"

namespace velmora {

// A scripted test conversation of the lab.
enum class LabScenario { e1, e1b, e2, e3, e4, e5, e6, e7 };

// The lab's scripted conversations, their texts and the state file that picks one: plain data and
// pure functions, apart from the file read and write.
namespace Lab {

inline constexpr std::array<LabScenario, 8> allScenarios{LabScenario::e1, LabScenario::e1b, LabScenario::e2,
                                                         LabScenario::e3, LabScenario::e4,  LabScenario::e5,
                                                         LabScenario::e6, LabScenario::e7};

// "E1", "E1b", "E2" ... "E7".
std::string_view text(LabScenario scenario);
// By exact, case-sensitive text.
std::optional<LabScenario> scenarioFrom(std::string_view text);
// The digit after the "E" (so E1 and E1b are both 1).
int number(LabScenario scenario);

// What the user is asked to say back.
struct Expect {
    std::string whole;
    std::string head; // what is left when dictation stops at a pause
    std::string tail;
    bool operator==(const Expect&) const = default;
};

// One scripted reply.
struct ScriptedReply {
    std::string say;
    std::optional<LoopResponse::Mode> mode; // none: v1
    std::optional<Expect> expect;           // what the answer to this reply should contain
    std::optional<std::int64_t> delayMs;    // wait before this reply, scaled by the service's unit
    bool operator==(const ScriptedReply&) const = default;
};

// The texts of one language.
struct Text {
    std::string ask;
    Expect pause;
    Expect ok;
    Expect no;
    Expect marker;
    std::string restart;
    std::string (*done)(LabScenario);
    std::string (*waited)(std::int64_t seconds);
    std::vector<std::string> e1;
    std::vector<std::string> e1b;
    std::vector<std::string> e2;
    std::vector<std::string> e3;
    std::vector<std::string> e4;
    std::string e5First;
    std::string (*e5Answer)(std::int64_t turn);
    std::string e5Last;
    std::vector<std::string> e6;
    std::string e7;
};

const Text& en();
const Text& zh();
// Simplified Chinese for zh-CN, English for every other language.
const Text& of(ReplyLang lang);

// What the state file holds.
struct State {
    LabScenario scenario = LabScenario::e1;
    double version = 0;                // changes whenever the file is written anew
    std::vector<std::int64_t> delays;  // seconds, used in turn by E7
    bool operator==(const State&) const = default;
};

inline constexpr std::array<std::int64_t, 6> defaultDelays{8, 12, 16, 20, 25, 30};
// The state file is small; anything larger is no state.
inline constexpr std::size_t maxStateBytes = 1 << 20;

// The script of a scenario; never empty. `delaySec` matters to E7 only.
std::vector<ScriptedReply> scenario(LabScenario scenario, ReplyLang lang, std::int64_t delaySec);
// How the text the Shortcut sent compares with the expectation: "empty", "n/a", "full", "cut",
// "partial" or "other".
std::string_view match(std::string_view received, const std::optional<Expect>& expect);
// Spoken by a gateway that runs without the lab.
std::string_view off(ReplyLang lang);

// Never fails: a missing, unreadable, oversized or malformed file falls back field by field (E1,
// version 0, the default delays). A file that exists but cannot be used is logged when `log` is set.
State readState(const std::filesystem::path& file, const LogFn& log = {});
// The default delays when none are given; fails with the file writer's error.
void writeState(const std::filesystem::path& file, LabScenario scenario,
                const std::optional<std::vector<std::int64_t>>& delays, double now);

} // namespace Lab

} // namespace velmora
