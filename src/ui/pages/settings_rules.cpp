/*
 * Small stateless rules and option lists for the settings page, computed from the arguments and
 * the language tables alone.
 */
#include "ui/pages/settings_rules.hpp"

#include "core/store/lang.hpp"

namespace velmora::SettingsRules {

std::vector<Option> siriOptions()
{
    std::vector<Option> out;
    for (auto& [code, label] : Langs::siriOptions())
        out.push_back({std::move(code), std::move(label)});
    return out;
}

std::vector<Option> languageOptions()
{
    std::vector<Option> out;
    for (const Lang lang : allLangs)
        out.push_back({std::string(code(lang)), std::string(info(lang).name)});
    return out;
}

bool loginSwitchOn(LoginItemState state)
{
    return state != LoginItemState::off;
}

bool importEnabled(bool canImport, bool importing, bool importDismissed)
{
    // With canImport true, the result is false until importDismissed is true; with canImport
    // false, only a running import makes it false.
    return !importing && !(canImport && !importDismissed);
}

} // namespace velmora::SettingsRules
