#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/lang.hpp"
#include "ui/string_catalog.hpp"
#include "ui/tr.hpp"

// The interface language and its string tables. A bundle root holds one table per language,
// strings/<code>.json, split from the catalogue when the program is built.
namespace velmora::L10n {

// The first identifier (BCP 47 or POSIX form, in the user's order) that names an interface
// language: Chinese by script, else by region (TW, HK, MO: Traditional); any Portuguese as
// Brazilian; else the language code itself. English when none does.
Lang preferred(const std::vector<std::string>& identifiers);

// The language's table; empty when the file is missing, unreadable or not all strings. Its texts
// are as shown (below).
StringTable table(Lang lang, const std::filesystem::path& bundleRoot);
std::filesystem::path tableFile(Lang lang, const std::filesystem::path& bundleRoot);

// The language's table with English as its fallback (none for English itself).
Tr load(Lang lang, const std::filesystem::path& bundleRoot);

// A text as the interface shows it: the bot service's name held together by a no-break space,
// so that no line ever breaks inside it.
std::string shown(std::string text);

} // namespace velmora::L10n
