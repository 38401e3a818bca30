#pragma once

#include <optional>
#include <string>
#include <string_view>

// Links of the Shortcuts app's own URL scheme that open or run a Shortcut by name.
namespace velmora::ShortcutsURL {

// "shortcuts://" + action + "?name=" + the name's UTF-8 bytes percent-encoded (only letters,
// digits and "-._~" stay); none when the name is not valid UTF-8.
std::optional<std::string> url(std::string_view action, std::string_view name);
std::optional<std::string> open(std::string_view name);
std::optional<std::string> run(std::string_view name);

} // namespace velmora::ShortcutsURL
