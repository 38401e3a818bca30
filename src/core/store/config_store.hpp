#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "core/store/bot.hpp"
#include "core/store/json_file.hpp"
#include "core/store/settings.hpp"
#include "core/store/store_error.hpp"

namespace velmora {

// The content of config.json: bots by key and the settings patch.
struct ConfigData {
    std::map<std::string, BotEntry, std::less<>> bots;
    SettingsPatch settings;

    bool operator==(const ConfigData&) const = default;
};

void to_json(nlohmann::json& j, const ConfigData& data);
void from_json(const nlohmann::json& j, ConfigData& data);

// Owns config.json inside the process; lives on the core thread. Reloads only when the file's
// fingerprint changed. Bot changes (checkBot, putBot, removeBot) expect the caller to hold the
// file's sidecar lock and to have loaded; putSettings locks and reloads by itself.
class ConfigStore {
public:
    explicit ConfigStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return store_.file(); }
    const ConfigData& data() const { return store_.data(); }
    const std::string& fingerprint() const { return store_.fingerprint(); }

    // Reads the file now (missing: empty configuration). On an error the previous content stays.
    ConfigStore& load();
    void refresh();
    // Writes the whole content. A failed write forgets the fingerprint, so the next refresh
    // reads the file again instead of trusting the changed memory.
    void save();
    // Makes `data` the whole configuration and writes it (the caller holds the file's lock).
    void replace(ConfigData data);

    Settings settings() const { return Settings(store_.data().settings); }
    std::optional<Bot> bot(std::string_view key) const;
    // The stored entry of a bot, without a copy; valid until the content next changes.
    const BotEntry* entry(std::string_view key) const;
    // Ascending key order (character codes).
    std::vector<Bot> bots() const;

    void checkBot(const Bot& bot) const;
    void putBot(const Bot& bot);
    bool removeBot(std::string_view key);

    // Merges the patch into the stored one under config.json's lock (3000 ms).
    asio::awaitable<void> putSettings(SettingsPatch patch);

private:
    JsonFile<ConfigData> store_;
};

} // namespace velmora
