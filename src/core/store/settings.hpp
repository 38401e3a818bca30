#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// Reply-language code -> spoken length limit.
using SpokenLimits = std::map<std::string, std::int64_t, std::less<>>;

// What the user changed: the "settings" object of config.json. Absent means "not set".
struct SettingsPatch {
    std::optional<std::int64_t> answerBudgetMs;
    std::optional<std::int64_t> pollMs;
    std::optional<SpokenLimits> maxSpokenChars;
    std::optional<std::int64_t> port;
    std::optional<std::string> bind;
    std::optional<std::int64_t> maxQuestionChars;
    std::optional<std::int64_t> rateLimitPerMin;
    std::optional<std::int64_t> followupIdleMs;
    std::optional<std::string> siriLang;
    std::optional<std::string> phoneLang;
    std::optional<std::string> uiLang;
    std::optional<bool> appleSigning;
    std::optional<bool> usageCounts;
    std::optional<bool> updateCheck;

    // This (stored) patch with `change` laid over it; a set maxSpokenChars replaces the whole map.
    SettingsPatch merged(const SettingsPatch& change) const;

    bool operator==(const SettingsPatch&) const = default;
};

// Effective settings: defaults in code under the stored patch. Values are passed through as
// stored; whoever turns one into a duration or a count bounds it there.
struct Settings {
    std::int64_t answerBudgetMs = 25000;
    std::int64_t pollMs = 500;
    SpokenLimits maxSpokenChars = defaultMaxSpokenChars();
    std::int64_t port = 8787;
    std::string bind = "0.0.0.0";
    std::int64_t maxQuestionChars = 1000;
    std::int64_t rateLimitPerMin = 10;
    std::int64_t followupIdleMs = 0;
    std::optional<std::string> siriLang;
    std::optional<std::string> phoneLang;
    std::optional<std::string> uiLang;
    std::optional<bool> appleSigning;
    std::optional<bool> usageCounts;
    std::optional<bool> updateCheck;

    Settings() = default;
    explicit Settings(const SettingsPatch& patch);

    // The limit for a reply-language code (exact, case-sensitive match), else the fallback.
    std::int64_t maxSpoken(std::string_view code) const;

    static const SpokenLimits& defaultMaxSpokenChars();
    static constexpr std::int64_t fallbackMaxSpokenChars = 600;

    bool operator==(const Settings&) const = default;
};

void to_json(nlohmann::json& j, const SettingsPatch& patch);
void from_json(const nlohmann::json& j, SettingsPatch& patch);

} // namespace velmora
