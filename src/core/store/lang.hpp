#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// Interface and phone languages.
enum class Lang { en, es, fr, de, it, ptBR, ru, ja, ko, zhHans, zhHant };
// Languages of spoken replies; they key every spoken catalogue, English being the fallback.
enum class ReplyLang { en, es, fr, de, it, ptBR, ru, ja, ko, zhCN, zhTW };

inline constexpr std::array<Lang, 11> allLangs{Lang::en, Lang::es, Lang::fr, Lang::de, Lang::it, Lang::ptBR,
                                               Lang::ru, Lang::ja, Lang::ko, Lang::zhHans, Lang::zhHant};
inline constexpr std::array<ReplyLang, 11> allReplyLangs{
    ReplyLang::en, ReplyLang::es, ReplyLang::fr, ReplyLang::de, ReplyLang::it, ReplyLang::ptBR,
    ReplyLang::ru, ReplyLang::ja, ReplyLang::ko, ReplyLang::zhCN, ReplyLang::zhTW};

struct LangInfo {
    std::string_view name;  // the language's own name
    std::string_view siri;  // its Siri locale
    ReplyLang reply;
    std::string_view hey;   // "Hey Siri" template; "{name}" stands for the Shortcut's name
};

const LangInfo& info(Lang lang);
std::string_view code(Lang lang);
std::string_view code(ReplyLang lang);

// Exact code match (Lang.init(rawValue:)); none for anything else.
std::optional<Lang> langFromCode(std::string_view code);
// Lang.from(_:): none for none or an unlisted code.
std::optional<Lang> langFrom(const std::optional<std::string>& code);
std::optional<ReplyLang> replyLangFromCode(std::string_view code);
// ReplyLang.from(_:): English for none or an unlisted code.
ReplyLang replyLangFrom(const std::optional<std::string>& code);

// JSON form: the code; an unlisted code does not decode.
void to_json(nlohmann::json& j, Lang lang);
void from_json(const nlohmann::json& j, Lang& lang);
void to_json(nlohmann::json& j, ReplyLang lang);
void from_json(const nlohmann::json& j, ReplyLang& lang);

namespace Langs {

inline constexpr std::string_view defaultSiriLang = "en-US";
inline constexpr Lang defaultPhoneLang = Lang::en;
inline constexpr std::array<std::string_view, 7> legacySiri{"en-GB", "en-AU", "en-CA", "en-IN",
                                                            "en-IE", "en-NZ", "en-ZA"};

Lang langOfSiri(const std::optional<std::string>& siri);
ReplyLang replyLang(const std::optional<std::string>& siri);
bool isSiriLang(const std::optional<std::string>& code);
// (code, label) pairs offered in the settings: every Lang's Siri locale and name.
std::vector<std::pair<std::string, std::string>> siriOptions();
std::string heySiri(const std::optional<std::string>& siri, std::string_view name);
// Puts a blank at every Han/ASCII-alphanumeric boundary when `code` is Chinese.
std::string spaceMixed(std::string_view text, std::string_view code);

} // namespace Langs

} // namespace velmora
