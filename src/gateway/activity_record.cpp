/*
 * Converts activity records and counters to and from JSON. The functions sit in the namespace of
 * their types because nlohmann::json finds them there by argument-dependent lookup. Writing builds
 * the required keys first and then adds the optional ones that are set; reading takes the same
 * keys back, so a new field must be added on both sides.
 */
#include "gateway/activity_record.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/json_field.hpp"

namespace velmora {

using JsonField::putIfSet;

void to_json(nlohmann::json& j, const ActivityRecord& r)
{
    // Replaces whatever `j` held; the optional fields are added to this object afterwards.
    j = nlohmann::json{{"id", r.id},           {"at", r.at},         {"durationMs", r.durationMs},
                       {"tokenId", r.tokenId}, {"label", r.label},   {"mode", r.mode},
                       {"tooLong", r.tooLong}, {"outcome", r.outcome}};
    putIfSet(j, "baselineMs", r.baselineMs);
    putIfSet(j, "sendMs", r.sendMs);
    putIfSet(j, "replyMs", r.replyMs);
    putIfSet(j, "siriLang", r.siriLang);
    putIfSet(j, "botKey", r.botKey);
    putIfSet(j, "botName", r.botName);
    putIfSet(j, "run", r.run);
    putIfSet(j, "step", r.step);
    putIfSet(j, "question", r.question);
    putIfSet(j, "spoken", r.spoken);
    putIfSet(j, "reason", r.reason);
    putIfSet(j, "delivery", r.delivery);
    putIfSet(j, "interim", r.interim);
}

void from_json(const nlohmann::json& j, ActivityRecord& r)
{
    using namespace JsonField;
    const auto& o = object(j);
    // Read into a local and moved at the end, so an exception on a bad field leaves `r` as it was.
    ActivityRecord out;
    out.id = requiredString(o, "id");
    out.at = requiredNumber(o, "at");
    out.durationMs = requiredInteger(o, "durationMs");
    out.baselineMs = optionalInteger(o, "baselineMs");
    out.sendMs = optionalInteger(o, "sendMs");
    out.replyMs = optionalInteger(o, "replyMs");
    out.tokenId = requiredString(o, "tokenId");
    out.label = requiredString(o, "label");
    out.mode = requiredString(o, "mode");
    out.siriLang = optionalString(o, "siriLang");
    out.botKey = optionalString(o, "botKey");
    out.botName = optionalString(o, "botName");
    out.run = optionalInteger(o, "run");
    out.step = optionalInteger(o, "step");
    out.question = optionalString(o, "question");
    out.tooLong = requiredBoolean(o, "tooLong");
    out.spoken = optionalString(o, "spoken");
    out.outcome = requiredString(o, "outcome");
    out.reason = optionalString(o, "reason");
    out.delivery = optionalInteger(o, "delivery");
    out.interim = optionalInteger(o, "interim");
    r = std::move(out);
}

void to_json(nlohmann::json& j, const ActivityCount& c)
{
    // The key is "count", although the database column is called n.
    j = nlohmann::json{{"minute", c.minute}, {"endpoint", c.endpoint}, {"outcome", c.outcome}, {"count", c.count}};
}

void from_json(const nlohmann::json& j, ActivityCount& c)
{
    using namespace JsonField;
    const auto& o = object(j);
    // Filled by position: endpoint and outcome are both strings, so swapping them in the struct
    // would still compile and silently exchange their values. `c` is assigned only once every
    // field has been read.
    c = ActivityCount{requiredNumber(o, "minute"), requiredString(o, "endpoint"), requiredString(o, "outcome"),
                      requiredInteger(o, "count")};
}

} // namespace velmora
