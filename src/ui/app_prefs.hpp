#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/app_env.hpp"
#include "ui/icon_choice.hpp"

namespace velmora {

class Home;

// The app's own preferences, app.json at the top of the data folder. Read forgivingly (a file
// from another version never stops the app), written whole after every change.
struct AppPrefs {
    bool keepAwake = true;
    Appearance appearance = Appearance::system;
    IconChoice icon = IconChoice::automatic;
    bool languageSeen = false;
    bool importDismissed = false;
    bool macHintsDone = false;
    std::optional<std::string> siriLangBefore;
    std::map<std::string, std::string> builtFor;  // token id -> "host:port" its file was made for
    std::optional<InstallTarget> installTarget;
    std::vector<std::string> addedOnMac;          // token ids opened in the Shortcuts app
    bool showMenuBar = true;

    bool operator==(const AppPrefs&) const = default;

    static std::filesystem::path file(const Home& home);
    // Never fails: a missing, unreadable or undecodable file gives the defaults.
    static AppPrefs load(const Home& home);
    // The private atomic write of the whole file; throws its error and leaves the file as it was.
    void save(const Home& home) const;
};

// Decoding: a non-boolean under a strict key (keepAwake, languageSeen, importDismissed,
// macHintsDone) or a value that is not an object throws; any other wrong value gives that key's
// default. Encoding writes every key but the absent optional ones and never the old `appIcon`.
void to_json(nlohmann::json& j, const AppPrefs& prefs);
void from_json(const nlohmann::json& j, AppPrefs& prefs);

} // namespace velmora
