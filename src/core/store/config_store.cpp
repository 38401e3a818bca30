/*
 * Keeps the configuration in memory through a JsonFile and converts it to and from JSON. Readers
 * look straight into the held content. replace, putBot and removeBot change that content and then
 * write the whole of it, so they rely on the caller having locked the file and loaded it.
 * putSettings instead takes the lock itself as a coroutine and reloads before it merges.
 */
#include "core/store/config_store.hpp"

#include <nlohmann/json.hpp>

#include "core/store/file_lock.hpp"
#include "core/store/file_util.hpp"
#include "core/store/json_field.hpp"

namespace velmora {

void to_json(nlohmann::json& j, const ConfigData& d)
{
    // Starting from an explicit object makes an empty bot map come out as {} and not as null.
    auto bots = nlohmann::json::object();
    for (const auto& [key, entry] : d.bots)
        bots[key] = entry;
    j = nlohmann::json{{"bots", std::move(bots)}, {"settings", d.settings}};
}

void from_json(const nlohmann::json& j, ConfigData& d)
{
    using namespace JsonField;
    object(j);
    // Resetting first gives a member that is absent from the JSON its default, instead of what d
    // held before.
    d = ConfigData();
    if (const auto* bots = member(j, "bots"))
        for (const auto& [key, entry] : object(*bots).items())
            d.bots[key] = entry.get<BotEntry>();
    if (const auto* settings = member(j, "settings"))
        d.settings = settings->get<SettingsPatch>();
}

ConfigStore::ConfigStore(std::filesystem::path file) : store_(std::move(file)) {}

ConfigStore& ConfigStore::load()
{
    store_.load();
    return *this;
}

void ConfigStore::refresh()
{
    store_.refresh();
}

void ConfigStore::save()
{
    store_.save();
}

void ConfigStore::replace(ConfigData data)
{
    store_.data() = std::move(data);
    save();
}

std::optional<Bot> ConfigStore::bot(std::string_view key) const
{
    const BotEntry* found = entry(key);
    if (found == nullptr)
        return std::nullopt;
    return Bot::from(std::string(key), *found);
}

const BotEntry* ConfigStore::entry(std::string_view key) const
{
    const auto& bots = store_.data().bots;
    const auto it = bots.find(key);
    return it == bots.end() ? nullptr : &it->second;
}

std::vector<Bot> ConfigStore::bots() const
{
    const auto& bots = store_.data().bots;
    std::vector<Bot> out;
    out.reserve(bots.size());
    for (const auto& [key, entry] : bots)
        out.push_back(Bot::from(key, entry));
    return out;
}

void ConfigStore::checkBot(const Bot& bot) const
{
    bot.validate();
    const auto& bots = store_.data().bots;
    // The same key with the same session passes, so an existing bot can be updated in place.
    if (const auto it = bots.find(bot.key); it != bots.end() && it->second.sessionId != bot.sessionId)
        throw StoreError("bot key \"" + bot.key + "\" already belongs to session " + it->second.sessionId +
                         "; choose another key");
    // A session belongs to one key at most: if "a" holds session s1, putting "b" with s1 throws,
    // while putting "a" with s1 again does not.
    for (const auto& [key, entry] : bots)
        if (key != bot.key && entry.sessionId == bot.sessionId)
            throw StoreError("session " + bot.sessionId + " is already configured as bot \"" + key + "\"");
}

void ConfigStore::putBot(const Bot& bot)
{
    // This throws before the map is touched, so a refused bot changes neither memory nor file.
    checkBot(bot);
    store_.data().bots[bot.key] = bot.entry();
    save();
}

bool ConfigStore::removeBot(std::string_view key)
{
    auto& bots = store_.data().bots;
    const auto it = bots.find(key);
    if (it == bots.end())
        return false;
    bots.erase(it);
    save();
    return true;
}

asio::awaitable<void> ConfigStore::putSettings(SettingsPatch patch)
{
    auto lock = co_await FileLock::acquire(store_.file(), FileLock::storeTimeoutMs);
    // From here to the release nothing suspends.
    load();
    // Merging into content loaded under the lock keeps what other lock holders wrote before.
    store_.data().settings = store_.data().settings.merged(patch);
    try {
        save();
    } catch (...) {
        // After a failed save the merged settings are still in memory; loading again puts the
        // file's content back in their place.
        try {
            load();
        } catch (...) {
            // The fingerprint stays forgotten; the next refresh tries again.
        }
        lock.release();
        throw;
    }
    lock.release();
}

} // namespace velmora
