/*
 * Reads interface texts from JSON in two shapes: a nested catalogue of many languages and a flat
 * table of one. The catalogue reader skips entries it cannot use and keeps the rest, whereas the
 * flat reader accepts all or nothing.
 */
#include "ui/string_catalog.hpp"

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"

namespace velmora::L10n {

using nlohmann::json;

std::map<Lang, StringTable> catalog(const std::filesystem::path& file)
{
    const auto text = FileUtil::readIfExists(file);
    // A missing file is an error here, not an empty catalogue, so it cannot pass for one without
    // texts.
    if (!text)
        throw FileUtil::FileError("cannot read " + file.string() + ": no such file");
    const json root = json::parse(*text);
    std::map<Lang, StringTable> tables;
    if (!root.is_object())
        return tables;
    const auto strings = root.find("strings");
    if (strings == root.end() || !strings->is_object())
        return tables;
    for (const auto& [key, entry] : strings->items()) {
        if (!entry.is_object())
            continue;
        const auto localizations = entry.find("localizations");
        if (localizations == entry.end() || !localizations->is_object())
            continue;
        for (const auto& [code, localization] : localizations->items()) {
            const auto lang = langFromCode(code);
            if (!lang || !localization.is_object())
                continue;
            const auto unit = localization.find("stringUnit");
            if (unit == localization.end() || !unit->is_object())
                continue;
            const auto value = unit->find("value");
            // The language's table is created by its first usable text, so a language without one
            // is absent from the map.
            if (value != unit->end() && value->is_string())
                tables[*lang][key] = value->get<std::string>();
        }
    }
    return tables;
}

StringTable tableFromJSON(const json& value)
{
    StringTable table;
    if (!value.is_object())
        return table;
    for (const auto& [key, text] : value.items()) {
        // One wrong value discards the texts already read: {"a": "x", "b": 1} gives an empty
        // table.
        if (!text.is_string())
            return {};
        table.emplace(key, text.get<std::string>());
    }
    return table;
}

} // namespace velmora::L10n
