/*
 * Picks the interface language from the user's list of identifiers and reads its strings from a
 * JSON file under the bundle root. load builds a Tr from table, which parses the file and passes
 * each text through shown before handing it out. Nothing is kept between calls, so each call of
 * table reads the disk again.
 */
#include "ui/l10n.hpp"

#include <string_view>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "core/store/file_util.hpp"

namespace velmora::L10n {

namespace fs = std::filesystem;

namespace {

// "de_CH.UTF-8@euro" and "de-CH" alike.
std::string languageTag(std::string_view identifier)
{
    // Without a "." or "@" the search gives npos and substr keeps the whole identifier.
    std::string tag(identifier.substr(0, identifier.find_first_of(".@")));
    for (char& c : tag)
        if (c == '_')
            c = '-';
    return tag;
}

std::optional<Lang> langOf(std::string_view identifier)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(languageTag(identifier), status);
    // An identifier ICU cannot parse names no language, and preferred goes on to the next one.
    if (U_FAILURE(status) || locale.isBogus())
        return std::nullopt;
    const std::string_view language = locale.getLanguage();
    const std::string_view script = locale.getScript();
    const std::string_view region = locale.getCountry();
    if (language == "zh") {
        // A script outranks the region: "zh-Hans-HK" is Simplified although "zh-HK" is
        // Traditional.
        if (!script.empty())
            return script == "Hant" ? Lang::zhHant : Lang::zhHans;
        return region == "TW" || region == "HK" || region == "MO" ? Lang::zhHant : Lang::zhHans;
    }
    if (language == "pt")
        return Lang::ptBR;
    return langFromCode(language);
}

} // namespace

Lang preferred(const std::vector<std::string>& identifiers)
{
    for (const auto& identifier : identifiers)
        if (const auto lang = langOf(identifier))
            return *lang;
    return Lang::en;
}

fs::path tableFile(Lang lang, const fs::path& bundleRoot)
{
    return bundleRoot / "strings" / (std::string(code(lang)) + ".json");
}

StringTable table(Lang lang, const fs::path& bundleRoot)
{
    StringTable table;
    try {
        const auto text = FileUtil::readIfExists(tableFile(lang, bundleRoot));
        if (text)
            table = tableFromJSON(nlohmann::json::parse(*text));
    } catch (const std::exception&) {
        // One bad entry drops the whole table, never leaving a half-filled one.
        return {};
    }
    for (auto& [key, text] : table)
        text = shown(std::move(text));
    return table;
}

std::string shown(std::string text)
{
    static constexpr std::string_view name = "Vare Zid";
    static constexpr std::string_view whole = "Vare\u00a0Zid";
    // The search resumes behind the replacement, which is one byte longer than the name because
    // U+00A0 takes two bytes in UTF-8.
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + whole.size()))
        text.replace(at, name.size(), whole);
    return text;
}

Tr load(Lang lang, const fs::path& bundleRoot)
{
    return Tr{lang, table(lang, bundleRoot), lang == Lang::en ? StringTable() : table(Lang::en, bundleRoot)};
}

} // namespace velmora::L10n
