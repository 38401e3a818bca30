/*
 * Checks bot keys and session ids, converts between a Bot and the BotEntry stored without its key,
 * and maps that entry to and from JSON. Reading JSON checks only that members are present and have
 * the right type; the format rules for key and session id apply when validate is called.
 */
#include "core/store/bot.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/store/json_field.hpp"
#include "core/store/store_error.hpp"

namespace velmora {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isKeyStart(char c)
{
    return (c >= 'a' && c <= 'z') || isDigit(c);
}

} // namespace

bool Bot::isValidSessionId(std::string_view sessionId)
{
    return !sessionId.empty() && std::all_of(sessionId.begin(), sessionId.end(), isDigit);
}

bool Bot::isValidKey(std::string_view key)
{
    // The empty test must come first, because front() on an empty view is undefined. "a-1" passes,
    // while "-a" and "A" fail on their first character.
    if (key.empty() || key.size() > 32 || !isKeyStart(key.front()))
        return false;
    for (char c : key.substr(1))
        if (!isKeyStart(c) && c != '-')
            return false;
    return true;
}

void Bot::validate() const
{
    if (!isValidKey(key))
        throw StoreError("bot key must be 1-32 chars: a-z, 0-9, '-'");
    if (!isValidSessionId(sessionId))
        throw StoreError("session id must be numeric");
}

Bot Bot::from(std::string key, const BotEntry& e)
{
    // The values are matched to Bot's members by position. Name and session id are both strings,
    // so swapping them would still compile.
    return Bot{std::move(key), e.name, e.sessionId, e.strictEcho, e.style, e.aliases};
}

BotEntry Bot::entry() const
{
    return BotEntry{name, sessionId, strictEcho, style, aliases};
}

void to_json(nlohmann::json& j, const BotEntry& e)
{
    j = nlohmann::json::object();
    j["name"] = e.name;
    j["sessionId"] = e.sessionId;
    j["strictEcho"] = e.strictEcho;
    // Three states share one member: a string for custom, null for none, and no member at all for
    // standard. from_json relies on the same distinction.
    switch (e.style.kind) {
    case StyleHint::Kind::custom:
        j["style"] = e.style.text;
        break;
    case StyleHint::Kind::none:
        j["style"] = nullptr;
        break;
    case StyleHint::Kind::standard:
        break;
    }
    if (!e.aliases.empty())
        j["aliases"] = e.aliases;
}

void from_json(const nlohmann::json& j, BotEntry& e)
{
    using namespace JsonField;
    object(j);
    // Clears a reused target; otherwise the aliases appended below would join its old ones.
    e = BotEntry();
    e.name = requiredString(j, "name");
    e.sessionId = requiredString(j, "sessionId");
    e.strictEcho = optionalBoolean(j, "strictEcho").value_or(true);
    // The one member where null differs from missing.
    const auto style = j.find("style");
    if (style == j.end())
        e.style = StyleHint::standard();
    else if (style->is_null())
        e.style = StyleHint::none();
    else
        e.style = StyleHint::custom(string(*style));
    if (const auto* aliases = member(j, "aliases")) {
        if (!aliases->is_array())
            throw std::invalid_argument("expected an array");
        for (const auto& alias : *aliases)
            e.aliases.push_back(string(alias));
    }
}

} // namespace velmora
