#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// One anonymous usage ping as sent: coarse counts and buckets, no identifier of the user or the
// machine and no question, answer or bot name.
struct UsagePing {
    std::int64_t v = 1;
    std::string day;
    std::string app;
    std::string build;
    std::string os;
    std::string arch;
    std::string lang;
    std::string cohort;
    std::string age;
    std::string use7d;
    bool newWeek = false;
    bool newMonth = false;
    bool first = false;

    bool operator==(const UsagePing&) const = default;
};

// The web service's newest release. Only `version` is used here; the rest is handed on.
struct LatestRelease {
    std::string version;
    std::string url;
    std::string sha256;
    std::optional<std::string> notes;

    bool operator==(const LatestRelease&) const = default;
};

// The content of usage.json.
struct UsageState {
    std::optional<double> firstRunAt; // ms since 1970, whole
    std::optional<std::string> lastDay;
    std::optional<std::string> lastWeek;
    std::optional<std::string> lastMonth;
    bool sentFirst = false;
    std::optional<UsagePing> lastPing;
    std::optional<std::string> checkDay;
    std::optional<LatestRelease> latest;

    bool operator==(const UsageState&) const = default;
};

// JSON keys are the field names; absent optional fields are left out. Reading is strict: a ping
// needs all thirteen keys, a release "version", "url" and "sha256", the state "sentFirst"; a
// firstRunAt beyond the calendar's range (a damaged file) does not decode.
void to_json(nlohmann::json& j, const UsagePing& ping);
void from_json(const nlohmann::json& j, UsagePing& ping);
void to_json(nlohmann::json& j, const LatestRelease& release);
void from_json(const nlohmann::json& j, LatestRelease& release);
void to_json(nlohmann::json& j, const UsageState& state);
void from_json(const nlohmann::json& j, UsageState& state);

} // namespace velmora
