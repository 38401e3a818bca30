#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// How the spoken-style instruction is worded for a bot. Stored by presence: a missing "style"
// is standard, null is none, a string (even empty) is custom.
struct StyleHint {
    enum class Kind { custom, standard, none };
    Kind kind = Kind::standard;
    std::string text;  // only for custom

    static StyleHint custom(std::string text) { return {Kind::custom, std::move(text)}; }
    static StyleHint standard() { return {Kind::standard, {}}; }
    static StyleHint none() { return {Kind::none, {}}; }

    bool operator==(const StyleHint& other) const
    {
        return kind == other.kind && (kind != Kind::custom || text == other.text);
    }
};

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
    // Throws StoreError for a malformed key or session id (the key is checked first).
    void validate() const;

    static Bot from(std::string key, const BotEntry& entry);
    BotEntry entry() const;

    bool operator==(const Bot&) const = default;
};

void to_json(nlohmann::json& j, const BotEntry& entry);
void from_json(const nlohmann::json& j, BotEntry& entry);

} // namespace velmora
