/*
 * Checks how stored settings become effective ones. A SettingsPatch holds just the values that
 * were set and is what gets read from and written to JSON; merged() lays one patch over another,
 * and constructing Settings from a patch fills the gaps with defaults. Spoken limits behave
 * differently in the two steps: merging replaces the whole map, while building Settings overlays
 * it key by key.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/settings.hpp"

namespace velmora {
namespace {

using nlohmann::json;

SettingsPatch patchOf(const char* text)
{
    return json::parse(text).get<SettingsPatch>();
}

TEST(Settings, EmptyPatchGivesTheDefaults)
{
    const Settings s(SettingsPatch{});
    EXPECT_EQ(s, Settings());
    EXPECT_EQ(s.answerBudgetMs, 25000);
    EXPECT_EQ(s.pollMs, 500);
    EXPECT_EQ(s.port, 8787);
    EXPECT_EQ(s.bind, "0.0.0.0");
    EXPECT_EQ(s.maxQuestionChars, 1000);
    EXPECT_EQ(s.rateLimitPerMin, 10);
    EXPECT_EQ(s.followupIdleMs, 0);
    // For usageCounts and updateCheck this tests whether a value is present, not the bool inside,
    // so a stored false would fail it as well.
    EXPECT_FALSE(s.siriLang || s.phoneLang || s.uiLang || s.appleSigning || s.usageCounts || s.updateCheck);
    // "fr" has no entry of its own in the default map and gets the general limit of 600.
    const std::pair<const char*, std::int64_t> limits[] = {{"en", 600}, {"ja", 300}, {"ko", 400},
                                                           {"zh-CN", 300}, {"zh-TW", 300}, {"fr", 600}};
    for (const auto& [code, limit] : limits)
        EXPECT_EQ(s.maxSpoken(code), limit) << code;
}

TEST(Settings, StoredSpokenLimitsLieOverTheDefaults)
{
    // Only "en" changes; the other four defaults remain beside it.
    const Settings en(patchOf(R"({"maxSpokenChars": {"en": 200}})"));
    EXPECT_EQ(en.maxSpokenChars, (SpokenLimits{{"en", 200}, {"ja", 300}, {"ko", 400}, {"zh-CN", 300}, {"zh-TW", 300}}));

    const Settings fr(patchOf(R"({"maxSpokenChars": {"fr": 500}})"));
    EXPECT_EQ(fr.maxSpoken("fr"), 500);
    EXPECT_EQ(fr.maxSpoken("de"), 600);
    EXPECT_EQ(fr.maxSpoken("EN"), 600);  // codes match exactly
}

TEST(Settings, ValuesPassThroughUnclamped)
{
    // Negative, zero and huge values are kept as given, so code using these settings cannot rely
    // on a range being enforced here.
    const Settings s(patchOf(R"({"bind": "", "pollMs": -5, "answerBudgetMs": 0, "port": 9223372036854775807})"));
    EXPECT_EQ(s.bind, "");
    EXPECT_EQ(s.pollMs, -5);
    EXPECT_EQ(s.answerBudgetMs, 0);
    EXPECT_EQ(s.port, INT64_MAX);
}

TEST(Settings, MergeLaysTheChangeOverAndReplacesTheWholeSpokenMap)
{
    const auto stored = patchOf(R"({"maxSpokenChars": {"ja": 200}, "port": 9000, "usageCounts": true})");
    const auto merged = stored.merged(patchOf(R"({"maxSpokenChars": {"ko": 100}, "bind": "127.0.0.1"})"));
    EXPECT_EQ(merged.maxSpokenChars, (SpokenLimits{{"ko", 100}}));
    EXPECT_EQ(merged.port, 9000);
    EXPECT_EQ(merged.bind, "127.0.0.1");
    EXPECT_EQ(merged.usageCounts, true);
    // The stored 200 for "ja" vanished with the replaced map, so the default of 300 applies again.
    EXPECT_EQ(Settings(merged).maxSpoken("ja"), 300);

    EXPECT_EQ(stored.merged(SettingsPatch{}), stored);
    SettingsPatch port;
    port.port = 8787;  // nothing compares a patch with the defaults
    EXPECT_EQ(SettingsPatch{}.merged(port).port, 8787);
}

TEST(SettingsPatchJSON, WritesOnlyTheSetKeysInSortedOrder)
{
    EXPECT_EQ(FileUtil::encodeJSONFile(SettingsPatch{}), "{}\n");

    // The fields are set out of order on purpose: the output must be sorted whatever the order of
    // assignment, inside the nested map too.
    SettingsPatch p;
    p.updateCheck = false;
    p.answerBudgetMs = 30000;
    p.maxSpokenChars = SpokenLimits{{"zh-TW", 250}, {"en", 700}};
    p.bind = "127.0.0.1";
    p.siriLang = "de-DE";
    const std::string text = FileUtil::encodeJSONFile(p);
    EXPECT_EQ(text, R"({
  "answerBudgetMs": 30000,
  "bind": "127.0.0.1",
  "maxSpokenChars": {
    "en": 700,
    "zh-TW": 250
  },
  "siriLang": "de-DE",
  "updateCheck": false
}
)");
    EXPECT_EQ(json::parse(text).get<SettingsPatch>(), p);
}

TEST(SettingsPatchJSON, NullAndMissingReadAsAbsentAndUnknownKeysAreIgnored)
{
    const auto p = patchOf(R"({"usageCounts": null, "updateCheck": null, "maxSpokenChars": null, "colour": "red"})");
    EXPECT_EQ(p, SettingsPatch{});
    // Absent stays distinct from false, and the reader picks the fallback: the same missing value
    // means off for one setting and on for the other.
    const Settings s(p);
    EXPECT_FALSE(s.usageCounts.value_or(false));  // pings off
    EXPECT_TRUE(s.updateCheck.value_or(true));    // release checks on
}

TEST(SettingsPatchJSON, WrongTypesDoNotDecode)
{
    // An integral float is still an integer; nothing is truncated or coerced.
    EXPECT_EQ(patchOf(R"({"port": 8080.0})").port, 8080);
    // The third port is one more than INT64_MAX and must not wrap. Null is refused as a limit
    // inside the map, although a null map reads as absent.
    const char* bad[] = {
        R"({"port": "8080"})",         R"({"port": 8080.5})",          R"({"port": 9223372036854775808})",
        R"({"pollMs": true})",         R"({"bind": 1})",               R"({"usageCounts": "yes"})",
        R"({"maxSpokenChars": [1]})",  R"({"maxSpokenChars": {"en": null}})", R"({"maxSpokenChars": {"en": 1.5}})",
        R"([])",
    };
    for (const char* text : bad)
        EXPECT_ANY_THROW(patchOf(text)) << text;
}

} // namespace
} // namespace velmora
