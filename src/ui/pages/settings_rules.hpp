#pragma once

#include <string>
#include <vector>

#include "ui/login_items.hpp"

// The settings page's rules besides the release link's (AppModel::isOpenableRelease).
namespace velmora::SettingsRules {

struct Option {
    std::string value;  // what is stored
    std::string label;  // what the picker shows
    bool operator==(const Option&) const = default;
};

// The Siri languages: each language's Siri locale under the language's own name, in the
// languages' order.
std::vector<Option> siriOptions();
// The phone's and the interface's languages: code and own name, in the languages' order.
std::vector<Option> languageOptions();
// The start-at-login switch is on unless the login item is off (on while it awaits approval).
bool loginSwitchOn(LoginItemState state);
// The import offer can be asked back once it was put away, and never while an import runs.
bool importEnabled(bool canImport, bool importing, bool importDismissed);

} // namespace velmora::SettingsRules
