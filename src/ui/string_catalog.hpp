#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "core/store/lang.hpp"

namespace velmora {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// One language's interface texts by key; looked up by string_view without a copy.
using StringTable = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

namespace L10n {

// A string catalogue: {"strings": {KEY: {"localizations": {CODE: {"stringUnit": {"value": TEXT}}}}}}.
// Every value of one of the eleven language codes (exact) goes into that language's table; other
// languages and entries without a string value are skipped. Throws the read error and a JSON
// syntax error; a top level or "strings" that is not an object gives an empty result.
std::map<Lang, StringTable> catalog(const std::filesystem::path& file);

// A flat table file: one JSON object of texts by key. Empty when the value is not an object or
// holds anything but strings.
StringTable tableFromJSON(const nlohmann::json& value);

} // namespace L10n

} // namespace velmora
