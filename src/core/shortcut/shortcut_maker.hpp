#pragma once

#include <string>
#include <string_view>

namespace velmora::ShortcutMaker {

// The file-name form of a Shortcut name, as the phone would store it: "/", "\", ":" and control
// characters become "_", a leading run of dots and spaces one "_"; trimmed, at most 60 Unicode
// scalars, "Velmora" when nothing is left. It names the Shortcut's files, so it can never leave
// the token's folder.
std::string safeFileName(std::string_view name);

} // namespace velmora::ShortcutMaker
