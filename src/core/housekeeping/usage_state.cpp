/*
 * Converts the usage records to and from JSON with the to_json and from_json pairs that
 * nlohmann::json finds by argument-dependent lookup. A whole UsageState is therefore handled by
 * one conversion, and its nested ping and release go through their own pairs. Writing leaves unset
 * optionals out; reading throws at the first field that does not fit, which can leave the target
 * partly filled.
 */
#include "core/housekeeping/usage_state.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/housekeeping/usage.hpp"
#include "core/store/json_field.hpp"

namespace velmora {

void to_json(nlohmann::json& j, const UsagePing& p)
{
    // Each inner pair begins with a string, so nlohmann::json builds an object from this list and
    // not an array of arrays.
    j = nlohmann::json{{"v", p.v},           {"day", p.day},         {"app", p.app},       {"build", p.build},
                       {"os", p.os},         {"arch", p.arch},       {"lang", p.lang},     {"cohort", p.cohort},
                       {"age", p.age},       {"use7d", p.use7d},     {"newWeek", p.newWeek}, {"newMonth", p.newMonth},
                       {"first", p.first}};
}

void from_json(const nlohmann::json& j, UsagePing& p)
{
    using namespace JsonField;
    object(j);
    p.v = requiredInteger(j, "v");
    p.day = requiredString(j, "day");
    p.app = requiredString(j, "app");
    p.build = requiredString(j, "build");
    p.os = requiredString(j, "os");
    p.arch = requiredString(j, "arch");
    p.lang = requiredString(j, "lang");
    p.cohort = requiredString(j, "cohort");
    p.age = requiredString(j, "age");
    p.use7d = requiredString(j, "use7d");
    p.newWeek = requiredBoolean(j, "newWeek");
    p.newMonth = requiredBoolean(j, "newMonth");
    p.first = requiredBoolean(j, "first");
}

void to_json(nlohmann::json& j, const LatestRelease& r)
{
    j = nlohmann::json{{"version", r.version}, {"url", r.url}, {"sha256", r.sha256}};
    JsonField::putIfSet(j, "notes", r.notes);
}

void from_json(const nlohmann::json& j, LatestRelease& r)
{
    using namespace JsonField;
    object(j);
    r.version = requiredString(j, "version");
    r.url = requiredString(j, "url");
    r.sha256 = requiredString(j, "sha256");
    r.notes = optionalString(j, "notes");
}

void to_json(nlohmann::json& j, const UsageState& s)
{
    // Replaces whatever j held, so no key of a field that is now unset can linger. A default state
    // becomes {"sentFirst":false}.
    j = nlohmann::json::object();
    JsonField::putIfSet(j, "firstRunAt", s.firstRunAt);
    JsonField::putIfSet(j, "lastDay", s.lastDay);
    JsonField::putIfSet(j, "lastWeek", s.lastWeek);
    JsonField::putIfSet(j, "lastMonth", s.lastMonth);
    j["sentFirst"] = s.sentFirst;
    JsonField::putIfSet(j, "lastPing", s.lastPing);
    JsonField::putIfSet(j, "checkDay", s.checkDay);
    JsonField::putIfSet(j, "latest", s.latest);
}

void from_json(const nlohmann::json& j, UsageState& s)
{
    using namespace JsonField;
    object(j);
    // lastPing and latest are assigned only when present in j; without this reset a reused target
    // would keep its old ones.
    s = UsageState();
    s.firstRunAt = optionalNumber(j, "firstRunAt");
    if (s.firstRunAt && !Usage::inCalendarRange(*s.firstRunAt))
        throw std::invalid_argument("firstRunAt out of range");
    s.lastDay = optionalString(j, "lastDay");
    s.lastWeek = optionalString(j, "lastWeek");
    s.lastMonth = optionalString(j, "lastMonth");
    s.sentFirst = requiredBoolean(j, "sentFirst");
    // A ping or release that is present but malformed throws from its own from_json and so fails
    // the whole state; it is not dropped alone.
    if (const auto* ping = member(j, "lastPing"))
        s.lastPing = ping->get<UsagePing>();
    s.checkDay = optionalString(j, "checkDay");
    if (const auto* latest = member(j, "latest"))
        s.latest = latest->get<LatestRelease>();
}

} // namespace velmora
