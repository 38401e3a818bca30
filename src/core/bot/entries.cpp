/*
 * Decodes the bot service's history JSON into plain structs and writes turns back as JSON.
 * nlohmann picks these functions by argument type, so reading a page runs the entry reader for
 * each array element and the turn reader at most once, and those use the LooseString and JSONValue
 * readers. A missing required field throws DecodeError and abandons the whole page, while a
 * missing optional one is left empty.
 */
#include "core/bot/entries.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/store/json_field.hpp"

namespace velmora {

namespace {

using JsonField::member;

void requireObject(const nlohmann::json& j, const char* what)
{
    if (!j.is_object())
        throw DecodeError(std::string("expected ") + what + " to be an object");
}

} // namespace

// The last value is a double because the JSONValue reader turns every number into one, so a
// decoded queued of 0 compares equal to it.
const Turn Turn::idleNow { JSONValue { true }, JSONValue { false }, JSONValue { 0.0 } };

void from_json(const nlohmann::json& j, LooseString& out)
{
    if (j.is_string()) {
        out.value = j.get<std::string>();
        return;
    }
    if (j.is_number_integer()) {
        // nlohmann counts unsigned values as integers too; one above the int64 maximum, such as
        // 9223372036854775808, leaves this branch and reaches the throw.
        if (j.is_number_unsigned()) {
            const auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                out.value = std::to_string(u);
                return;
            }
        } else {
            out.value = std::to_string(j.get<std::int64_t>());
            return;
        }
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Below 9e15 a double holds every integer exactly and the cast cannot overflow: 12.0
        // becomes "12", while 1.5 and 1e16 throw.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15) {
            out.value = std::to_string(static_cast<std::int64_t>(d));
            return;
        }
    }
    throw DecodeError("expected a string or an integer");
}

void from_json(const nlohmann::json& j, JSONValue& out)
{
    if (j.is_null())
        out.value = JSONValue::Null {};
    else if (j.is_boolean())
        out.value = j.get<bool>();
    else if (j.is_number())
        out.value = j.get<double>();
    else if (j.is_string())
        out.value = j.get<std::string>();
    else
        out.value = JSONValue::Other {};
}

void to_json(nlohmann::json& j, const JSONValue& value)
{
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, JSONValue::Null> || std::is_same_v<V, JSONValue::Other>)
                j = nullptr;
            else
                j = v;
        },
        value.value);
}

void from_json(const nlohmann::json& j, Turn& out)
{
    requireObject(j, "a turn");
    auto field = [&](const char* key) -> std::optional<JSONValue> {
        const auto* v = member(j, key);
        if (!v)
            return std::nullopt;
        return v->get<JSONValue>();
    };
    out.idle = field("idle");
    out.inFlight = field("inFlight");
    out.queued = field("queued");
}

void to_json(nlohmann::json& j, const Turn& turn)
{
    // Starting from an object makes a turn without fields come out as {} instead of null.
    j = nlohmann::json::object();
    if (turn.idle)
        j["idle"] = *turn.idle;
    if (turn.inFlight)
        j["inFlight"] = *turn.inFlight;
    if (turn.queued)
        j["queued"] = *turn.queued;
}

void from_json(const nlohmann::json& j, Entry& out)
{
    requireObject(j, "an entry");
    const auto* seq = member(j, "seq");
    if (!seq)
        throw DecodeError("entry without seq");
    out.seq = seq->get<LooseString>().value;
    const auto* updated = member(j, "updatedSeq");
    // May be absent, but a value LooseString cannot read still fails the entry.
    out.updatedSeq = updated ? std::optional(updated->get<LooseString>().value) : std::nullopt;
    const auto* kind = member(j, "kind");
    if (!kind || !kind->is_string())
        throw DecodeError("entry without kind");
    out.kind = kind->get<std::string>();
    out.role = JsonField::lenientString(j, "role");
    out.text = JsonField::lenientString(j, "text");
    out.createdAtMs = JsonField::lenientNumber(j, "createdAtMs");
}

void from_json(const nlohmann::json& j, HistoryPage& out)
{
    requireObject(j, "a page");
    out.entries.clear();
    // Without this member the page decodes as empty, which ends a HistoryRead.
    if (const auto* entries = member(j, "entries")) {
        if (!entries->is_array())
            throw DecodeError("expected entries to be an array");
        out.entries.reserve(entries->size());
        for (const auto& e : *entries)
            out.entries.push_back(e.get<Entry>());
    }
    const auto* latest = member(j, "latestUpdatedSeq");
    if (!latest)
        throw DecodeError("page without latestUpdatedSeq");
    // 42 and "42" give the same text here, which matters because HistoryRead compares it with its
    // cursor as text.
    out.latestUpdatedSeq = latest->get<LooseString>().value;
    const auto* turn = member(j, "turn");
    // A turn that is not an object is dropped rather than failing the page.
    out.turn = turn && turn->is_object() ? std::optional(turn->get<Turn>()) : std::nullopt;
}

} // namespace velmora
