#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/error.hpp"

namespace velmora {

// One request the voice API handled, as the activity database keeps it.
struct ActivityRecord {
    std::string id;  // 16 lowercase hex digits; a second record with the same id is not stored
    double at = 0;   // ms since 1970 when handling began; stored as whole milliseconds
    std::int64_t durationMs = 0;
    std::optional<std::int64_t> baselineMs;
    std::optional<std::int64_t> sendMs;
    std::optional<std::int64_t> replyMs;
    std::string tokenId;
    std::string label;
    std::string mode; // "single", "conversation", "entry" or "legacy"
    std::optional<std::string> siriLang;
    std::optional<std::string> botKey;
    std::optional<std::string> botName;
    std::optional<std::int64_t> run;
    std::optional<std::int64_t> step;
    std::optional<std::string> question; // kept only when the activity folder is excluded from backups
    bool tooLong = false;
    std::optional<std::string> spoken; // likewise
    std::string outcome;
    std::optional<std::string> reason;
    std::optional<std::int64_t> delivery;
    std::optional<std::int64_t> interim;

    bool operator==(const ActivityRecord&) const = default;
};

// Requests of one minute, endpoint and outcome.
struct ActivityCount {
    double minute = 0; // start of the minute, ms since 1970
    std::string endpoint;
    std::string outcome;
    std::int64_t count = 0;

    bool operator==(const ActivityCount&) const = default;
};

// The activity database's error; what() is its sentence.
class ActivityError : public Error {
public:
    using Error::Error;
};

// JSON keys are the field names. The eight fields that are not optional are always written and
// required when read; an absent optional field is left out (and may be missing or null when read).
void to_json(nlohmann::json& j, const ActivityRecord& r);
void from_json(const nlohmann::json& j, ActivityRecord& r);
void to_json(nlohmann::json& j, const ActivityCount& c);
void from_json(const nlohmann::json& j, ActivityCount& c);

} // namespace velmora
