/*
 * Keeps the interface's preferences in one JSON file. load() reads it through from_json() and
 * falls back to the defaults when the file is absent or reading throws; save() writes the object
 * that to_json() builds and catches nothing. Some booleans are strict, so one wrong type costs the
 * whole file, while the other fields drop a bad value on their own.
 */
#include "ui/app_prefs.hpp"

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "core/store/json_field.hpp"

namespace velmora {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A strict key: absent or null keeps the default, any other non-boolean fails the whole file.
void strictBool(const json& object, const char* key, bool& out)
{
    if (const auto value = JsonField::optionalBoolean(object, key))
        out = *value;
}

// A forgiving key: only a boolean counts.
void lenientBool(const json& object, const char* key, bool& out)
{
    if (const json* value = JsonField::member(object, key); value != nullptr && value->is_boolean())
        out = value->get<bool>();
}

// An unrecognised "icon" does not end the search: {"icon": "purple", "appIcon": "black"} gives
// black. An old "glow" matches neither test and ends as automatic, not as the glow choice of
// today.
IconChoice iconOf(const json& object)
{
    if (const auto raw = JsonField::lenientString(object, "icon"))
        if (const auto choice = iconChoiceFrom(*raw))
            return *choice;
    // The older key held a drawing style; its glow was the automatic choice of today.
    if (const auto raw = JsonField::lenientString(object, "appIcon")) {
        if (*raw == "black")
            return IconChoice::black;
        if (*raw == "white")
            return IconChoice::white;
    }
    return IconChoice::automatic;
}

// Every member a string, else nothing at all.
std::map<std::string, std::string> stringMap(const json& object, const char* key)
{
    std::map<std::string, std::string> out;
    const json* value = JsonField::member(object, key);
    if (value == nullptr || !value->is_object())
        return out;
    for (const auto& [k, v] : value->items()) {
        // Also discards the members already collected, so {"a": "x", "b": 1} gives an empty map.
        if (!v.is_string())
            return {};
        out.emplace(k, v.get<std::string>());
    }
    return out;
}

// Follows the same all-or-nothing rule as stringMap(): ["a", 2] gives an empty list, not just "a".
std::vector<std::string> stringList(const json& object, const char* key)
{
    std::vector<std::string> out;
    const json* value = JsonField::member(object, key);
    if (value == nullptr || !value->is_array())
        return out;
    for (const json& v : *value) {
        if (!v.is_string())
            return {};
        out.push_back(v.get<std::string>());
    }
    return out;
}

} // namespace

void from_json(const json& j, AppPrefs& prefs)
{
    const json& object = JsonField::object(j);
    // Filled separately and moved into `prefs` at the end, so a strict key that throws halfway
    // leaves the caller's object as it was.
    AppPrefs p;
    strictBool(object, "keepAwake", p.keepAwake);
    if (const auto raw = JsonField::lenientString(object, "appearance"))
        p.appearance = appearanceFrom(*raw).value_or(Appearance::system);
    p.icon = iconOf(object);
    strictBool(object, "languageSeen", p.languageSeen);
    strictBool(object, "importDismissed", p.importDismissed);
    strictBool(object, "macHintsDone", p.macHintsDone);
    p.siriLangBefore = JsonField::lenientString(object, "siriLangBefore");
    p.builtFor = stringMap(object, "builtFor");
    // An unknown target becomes none, whereas an unknown appearance above becomes the system one.
    if (const auto raw = JsonField::lenientString(object, "installTarget"))
        p.installTarget = installTargetFrom(*raw);
    p.addedOnMac = stringList(object, "addedOnMac");
    lenientBool(object, "showMenuBar", p.showMenuBar);
    prefs = std::move(p);
}

// Writes defaults out as well; only the two optional fields are omitted when unset. The object
// starts empty, so the older "appIcon" key is not carried over and its choice is stored under
// "icon" from then on.
void to_json(json& j, const AppPrefs& p)
{
    j = json::object();
    j["keepAwake"] = p.keepAwake;
    j["appearance"] = rawValue(p.appearance);
    j["icon"] = rawValue(p.icon);
    j["languageSeen"] = p.languageSeen;
    j["importDismissed"] = p.importDismissed;
    j["macHintsDone"] = p.macHintsDone;
    JsonField::putIfSet(j, "siriLangBefore", p.siriLangBefore);
    j["builtFor"] = p.builtFor;
    if (p.installTarget)
        j["installTarget"] = rawValue(*p.installTarget);
    j["addedOnMac"] = p.addedOnMac;
    j["showMenuBar"] = p.showMenuBar;
}

fs::path AppPrefs::file(const Home& home)
{
    return home.appPreferences();
}

AppPrefs AppPrefs::load(const Home& home)
{
    // Malformed JSON and a failed strict key both end here, so damaged preferences do not stop the
    // caller. The defaults are only returned, and the file stays untouched until save().
    try {
        return FileUtil::readJSON<AppPrefs>(file(home)).value_or(AppPrefs());
    } catch (const std::exception&) {
        return AppPrefs();
    }
}

void AppPrefs::save(const Home& home) const
{
    FileUtil::writeJSON(file(home), json(*this));
}

} // namespace velmora
