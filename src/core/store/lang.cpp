/*
 * Translates between the language enums, their codes and the Siri locales. A Siri locale is looked
 * up in siriToLang(), the resulting Lang selects a row of langTable, and that row gives the reply
 * language and the phrase template. The three tables are indexed by enumerator value, so they and
 * the enums must keep one order. Missing or unlisted locales fall back to English, whereas
 * decoding an unlisted code from JSON throws.
 */
#include "core/store/lang.hpp"

#include <map>
#include <memory>

#include <nlohmann/json.hpp>
#include <unicode/regex.h>

#include "core/text/text.hpp"

namespace velmora {

namespace {

// Lang::fr has the value 2 and so reads the third row. A row left out still compiles: the later
// ones shift up and the last is empty.
constexpr std::array<LangInfo, 11> langTable{{
    {"English", "en-US", ReplyLang::en, "Hey Siri, {name}"},
    {"Español (España)", "es-ES", ReplyLang::es, "Oye Siri, {name}"},
    {"Français", "fr-FR", ReplyLang::fr, "Dis Siri, {name}"},
    {"Deutsch", "de-DE", ReplyLang::de, "Hey Siri, {name}"},
    {"Italiano", "it-IT", ReplyLang::it, "Ehi Siri, {name}"},
    {"Português (Brasil)", "pt-BR", ReplyLang::ptBR, "E aí Siri, {name}"},
    {"Русский", "ru-RU", ReplyLang::ru, "Привет, Siri, {name}"},
    {"日本語", "ja-JP", ReplyLang::ja, "Hey Siri\u3001{name}"},
    {"한국어", "ko-KR", ReplyLang::ko, "Siri야, {name}"},
    {"简体中文", "zh-CN", ReplyLang::zhCN, "嘿 Siri\uFF0C{name}"},
    {"繁體中文", "zh-TW", ReplyLang::zhTW, "嘿 Siri\uFF0C{name}"},
}};

constexpr std::array<std::string_view, 11> langCodes{"en", "es", "fr", "de", "it", "pt-BR",
                                                     "ru", "ja", "ko", "zh-Hans", "zh-Hant"};
// Differs from langCodes only for Chinese; both spellings start with "zh", the prefix the spacing
// code tests.
constexpr std::array<std::string_view, 11> replyCodes{"en", "es", "fr", "de", "it", "pt-BR",
                                                      "ru", "ja", "ko", "zh-CN", "zh-TW"};

const std::map<std::string, Lang, std::less<>>& siriToLang()
{
    static const auto table = [] {
        std::map<std::string, Lang, std::less<>> m;
        for (Lang l : allLangs)
            m.emplace(std::string(info(l).siri), l);
        // These locales are recognised although siriOptions() does not offer them; "en-GB" gives
        // Lang::en.
        for (auto legacy : Langs::legacySiri)
            m.emplace(std::string(legacy), Lang::en);
        return m;
    }();
    return table;
}

} // namespace

const LangInfo& info(Lang lang)
{
    return langTable[static_cast<std::size_t>(lang)];
}

std::string_view code(Lang lang)
{
    return langCodes[static_cast<std::size_t>(lang)];
}

std::string_view code(ReplyLang lang)
{
    return replyCodes[static_cast<std::size_t>(lang)];
}

std::optional<Lang> langFromCode(std::string_view c)
{
    for (Lang l : allLangs)
        if (code(l) == c)
            return l;
    return std::nullopt;
}

std::optional<Lang> langFrom(const std::optional<std::string>& c)
{
    return c ? langFromCode(*c) : std::nullopt;
}

std::optional<ReplyLang> replyLangFromCode(std::string_view c)
{
    for (ReplyLang l : allReplyLangs)
        if (code(l) == c)
            return l;
    return std::nullopt;
}

ReplyLang replyLangFrom(const std::optional<std::string>& c)
{
    if (!c)
        return ReplyLang::en;
    return replyLangFromCode(*c).value_or(ReplyLang::en);
}

void to_json(nlohmann::json& j, Lang lang)
{
    j = std::string(code(lang));
}

void from_json(const nlohmann::json& j, Lang& lang)
{
    const auto parsed = langFromCode(j.get<std::string>());
    if (!parsed)
        throw std::invalid_argument("unknown language code");
    lang = *parsed;
}

void to_json(nlohmann::json& j, ReplyLang lang)
{
    j = std::string(code(lang));
}

void from_json(const nlohmann::json& j, ReplyLang& lang)
{
    const auto parsed = replyLangFromCode(j.get<std::string>());
    if (!parsed)
        throw std::invalid_argument("unknown reply language code");
    lang = *parsed;
}

namespace Langs {

Lang langOfSiri(const std::optional<std::string>& siri)
{
    if (!siri)
        return Lang::en;
    const auto& table = siriToLang();
    const auto it = table.find(*siri);
    return it == table.end() ? Lang::en : it->second;
}

ReplyLang replyLang(const std::optional<std::string>& siri)
{
    return info(langOfSiri(siri)).reply;
}

bool isSiriLang(const std::optional<std::string>& c)
{
    return c && siriToLang().count(*c) > 0;
}

std::vector<std::pair<std::string, std::string>> siriOptions()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (Lang l : allLangs)
        out.emplace_back(std::string(info(l).siri), std::string(info(l).name));
    return out;
}

namespace {

std::string spaceHanLatin(std::string_view text)
{
    // Compiled once and shared; each call makes its own matcher, which holds the state of the
    // search.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError pe;
        // The lookaheads leave the second character unconsumed, so it can start the next match:
        // "中A文" becomes "中 A 文", where consuming the A would miss the second boundary.
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8("(\\p{Script=Han})(?=[A-Za-z0-9])|([A-Za-z0-9])(?=\\p{Script=Han})"), 0, pe,
            status));
        if (U_FAILURE(status))
            throw std::runtime_error("Han/Latin pattern does not compile");
        return p;
    }();
    const icu::UnicodeString input = Text::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `input` without copying it, so that string has to outlive it.
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    // One of the two groups matches at a time and the other inserts nothing. Text already spaced
    // has no such boundary left and comes back the same.
    const icu::UnicodeString out = m->replaceAll(icu::UnicodeString::fromUTF8("$1$2 "), status);
    return U_FAILURE(status) ? std::string(text) : Text::toUtf8(out);
}

} // namespace

std::string heySiri(const std::optional<std::string>& siri, std::string_view name)
{
    const LangInfo& li = info(langOfSiri(siri));
    std::string phrase(li.hey);
    const std::string_view placeholder = "{name}";
    // The search resumes behind the inserted name, so a name holding "{name}" itself cannot loop
    // forever: with "Test" put in at 10 it goes on at 14.
    for (std::size_t pos = phrase.find(placeholder); pos != std::string::npos;
         pos = phrase.find(placeholder, pos + name.size()))
        phrase.replace(pos, placeholder.size(), name);
    // Runs after the name is in place, so that boundaries within the name are spaced too.
    if (code(li.reply).starts_with("zh"))
        phrase = spaceHanLatin(phrase);
    return phrase;
}

std::string spaceMixed(std::string_view text, std::string_view c)
{
    return c.starts_with("zh") ? spaceHanLatin(text) : std::string(text);
}

} // namespace Langs

} // namespace velmora
