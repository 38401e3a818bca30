/*
 * Converts a GatewayStatus to and from a JSON object. Both directions spell out the same keys, so
 * a field added to one function must be added to the other too.
 */
#include "gateway/gateway_status.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/json_field.hpp"

namespace velmora {

void to_json(nlohmann::json& j, const GatewayStatus& s)
{
    // This assignment replaces whatever j held, so it has to come before the optional keys, which
    // are added to the new object.
    j = nlohmann::json{{"running", s.running},     {"port", s.port},
                       {"bind", s.bind},           {"accepted", s.accepted},
                       {"awake", s.awake},         {"textHistory", s.textHistory},
                       {"bots", s.bots},           {"probeWait", s.probeWait},
                       {"lab", s.lab}};
    JsonField::putIfSet(j, "credential", s.credential);
    JsonField::putIfSet(j, "lastAt", s.lastAt);
    JsonField::putIfSet(j, "lastOutcome", s.lastOutcome);
}

void from_json(const nlohmann::json& j, GatewayStatus& s)
{
    using namespace JsonField;
    const auto& o = object(j);
    // Reading goes into a local that is moved to s only at the end: if any read throws, the
    // caller's status keeps its old values.
    GatewayStatus out;
    out.running = requiredBoolean(o, "running");
    out.port = requiredInteger(o, "port");
    out.bind = requiredString(o, "bind");
    out.credential = optionalString(o, "credential");
    out.accepted = requiredString(o, "accepted");
    out.awake = requiredBoolean(o, "awake");
    out.textHistory = requiredBoolean(o, "textHistory");
    out.bots = requiredInteger(o, "bots");
    out.lastAt = optionalNumber(o, "lastAt");
    out.lastOutcome = optionalString(o, "lastOutcome");
    out.probeWait = requiredBoolean(o, "probeWait");
    out.lab = requiredBoolean(o, "lab");
    s = std::move(out);
}

} // namespace velmora
