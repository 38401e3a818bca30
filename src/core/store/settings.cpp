/*
 * Lays stored settings over the defaults in code and converts the stored part to and from JSON. A
 * patch read from JSON can be merged with a later change, and the Settings constructor then fills
 * in defaults for what is still unset. Merging, construction, writing and reading each list the
 * fields by name, so a new field has to be added in all four places.
 */
#include "core/store/settings.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_field.hpp"

namespace velmora {

namespace {

// Can replace a stored value but not clear it: an unset change means "leave as is", so merging
// cannot return a field to its default.
template <class T>
void over(std::optional<T>& stored, const std::optional<T>& change)
{
    if (change)
        stored = change;
}

} // namespace

SettingsPatch SettingsPatch::merged(const SettingsPatch& change) const
{
    SettingsPatch out = *this;
    over(out.answerBudgetMs, change.answerBudgetMs);
    over(out.pollMs, change.pollMs);
    // Stored limits {en: 500, ja: 200} changed by {en: 700} become just {en: 700}; ja then falls
    // back to the built-in 300 when Settings is built.
    over(out.maxSpokenChars, change.maxSpokenChars);
    over(out.port, change.port);
    over(out.bind, change.bind);
    over(out.maxQuestionChars, change.maxQuestionChars);
    over(out.rateLimitPerMin, change.rateLimitPerMin);
    over(out.followupIdleMs, change.followupIdleMs);
    over(out.siriLang, change.siriLang);
    over(out.phoneLang, change.phoneLang);
    over(out.uiLang, change.uiLang);
    over(out.appleSigning, change.appleSigning);
    over(out.usageCounts, change.usageCounts);
    over(out.updateCheck, change.updateCheck);
    return out;
}

const SpokenLimits& Settings::defaultMaxSpokenChars()
{
    // Built on the first call, so a Settings object created during static initialisation elsewhere
    // still finds the table ready.
    static const SpokenLimits limits{{"en", 600}, {"ja", 300}, {"ko", 400}, {"zh-CN", 300}, {"zh-TW", 300}};
    return limits;
}

// The six fields in the initialiser list have no default and stay optional, so a reader of
// Settings can still tell "not set" from a choice.
Settings::Settings(const SettingsPatch& p)
    : siriLang(p.siriLang),
      phoneLang(p.phoneLang),
      uiLang(p.uiLang),
      appleSigning(p.appleSigning),
      usageCounts(p.usageCounts),
      updateCheck(p.updateCheck)
{
    // The defaults are the members' own initial values; a stored value replaces its default.
    const auto take = [](auto& value, const auto& stored) {
        // Tests whether a value is present, not what it is: a stored 0 or false replaces the
        // default too.
        if (stored)
            value = *stored;
    };
    take(answerBudgetMs, p.answerBudgetMs);
    take(pollMs, p.pollMs);
    take(port, p.port);
    take(bind, p.bind);
    take(maxQuestionChars, p.maxQuestionChars);
    take(rateLimitPerMin, p.rateLimitPerMin);
    take(followupIdleMs, p.followupIdleMs);
    // Unlike merging two patches, this goes entry by entry over the built-in table: a stored {en:
    // 500} changes en and leaves ja at 300, and a code the table lacks is added.
    if (p.maxSpokenChars)
        for (const auto& [code, limit] : *p.maxSpokenChars)
            maxSpokenChars[code] = limit;
}

std::int64_t Settings::maxSpoken(std::string_view code) const
{
    // The map's std::less<> comparator lets the view be looked up without building a string.
    const auto it = maxSpokenChars.find(code);
    return it == maxSpokenChars.end() ? fallbackMaxSpokenChars : it->second;
}

void to_json(nlohmann::json& j, const SettingsPatch& p)
{
    using JsonField::putIfSet;
    j = nlohmann::json::object();
    putIfSet(j, "answerBudgetMs", p.answerBudgetMs);
    putIfSet(j, "pollMs", p.pollMs);
    // A map that is set but empty is still written, as {}, and reads back as set, so it keeps
    // replacing stored limits when merged.
    if (p.maxSpokenChars) {
        auto& limits = j["maxSpokenChars"] = nlohmann::json::object();
        for (const auto& [code, limit] : *p.maxSpokenChars)
            limits[code] = limit;
    }
    putIfSet(j, "port", p.port);
    putIfSet(j, "bind", p.bind);
    putIfSet(j, "maxQuestionChars", p.maxQuestionChars);
    putIfSet(j, "rateLimitPerMin", p.rateLimitPerMin);
    putIfSet(j, "followupIdleMs", p.followupIdleMs);
    putIfSet(j, "siriLang", p.siriLang);
    putIfSet(j, "phoneLang", p.phoneLang);
    putIfSet(j, "uiLang", p.uiLang);
    putIfSet(j, "appleSigning", p.appleSigning);
    putIfSet(j, "usageCounts", p.usageCounts);
    putIfSet(j, "updateCheck", p.updateCheck);
}

void from_json(const nlohmann::json& j, SettingsPatch& p)
{
    using namespace JsonField;
    object(j);
    // Clears what the caller's object held, so a key absent from the JSON cannot leave an old
    // value behind.
    p = SettingsPatch();
    p.answerBudgetMs = optionalInteger(j, "answerBudgetMs");
    p.pollMs = optionalInteger(j, "pollMs");
    if (const auto* limits = member(j, "maxSpokenChars")) {
        SpokenLimits m;
        for (const auto& [code, limit] : object(*limits).items())
            m[code] = integer(limit);
        p.maxSpokenChars = std::move(m);
    }
    p.port = optionalInteger(j, "port");
    p.bind = optionalString(j, "bind");
    p.maxQuestionChars = optionalInteger(j, "maxQuestionChars");
    p.rateLimitPerMin = optionalInteger(j, "rateLimitPerMin");
    p.followupIdleMs = optionalInteger(j, "followupIdleMs");
    p.siriLang = optionalString(j, "siriLang");
    p.phoneLang = optionalString(j, "phoneLang");
    p.uiLang = optionalString(j, "uiLang");
    p.appleSigning = optionalBoolean(j, "appleSigning");
    p.usageCounts = optionalBoolean(j, "usageCounts");
    p.updateCheck = optionalBoolean(j, "updateCheck");
}

} // namespace velmora
