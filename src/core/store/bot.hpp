#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/store/style_hint.hpp"

namespace velmora {

// A bot as stored under its key in config.json.
struct BotEntry {
    std::string name;
    std::string sessionId;
    bool strictEcho = true;
    StyleHint style;
    std::vector<std::string> aliases;

    bool operator==(const BotEntry&) const = default;
};

// One configured bot: a Vare Zid session under a key.
struct Bot {
    std::string key;
    std::string name;
    std::string sessionId;
    bool strictEcho = true;
    StyleHint style;
    std::vector<std::string> aliases;

    static constexpr std::size_t maxNameLength = 60;
    static constexpr std::size_t maxAliases = 5;

    // The whole text matches ^[a-z0-9][a-z0-9-]{0,31}$.
    static bool isValidKey(std::string_view key);
    // One or more ASCII digits.
    static bool isValidSessionId(std::string_view sessionId);
    // Throws StoreError for a malformed key or session id (the key is checked first).
    void validate() const;

    static Bot from(std::string key, const BotEntry& entry);
    BotEntry entry() const;

    bool operator==(const Bot&) const = default;
};

void to_json(nlohmann::json& j, const BotEntry& entry);
void from_json(const nlohmann::json& j, BotEntry& entry);

} // namespace velmora
