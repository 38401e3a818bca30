/*
 * Checks the interface texts from their source catalogue to the words shown. L10n chooses a
 * language and loads its table with English as fallback, Tr looks keys up in that pair and fills
 * in placeholders, and UIStringKeys is the sorted list of keys that the tables are held against.
 * Some tests use small tables written in place or into a temporary folder; others read the real
 * built tables and the real catalogue, so a change to a text, a key or a placeholder can fail here
 * without any change to code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"
#include "ui/l10n.hpp"
#include "ui/tr.hpp"
#include "ui/ui_string_keys.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The root of the built tables; L10n reads strings/<code>.json below it.
const fs::path builtResources = VELMORA_TEST_RESOURCES;

// The placeholder names of a text, in order of appearance, each once.
std::set<std::string> placeholders(const std::string& text)
{
    std::set<std::string> names;
    // The search goes on right after the opening brace, not after the closing one, so nested
    // braces are seen twice: "{{name}}" yields "{name" and then "name".
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const auto close = text.find('}', open);
        // Without a closing brace after this point, no later opening brace can have one either, so
        // the scan can stop.
        if (close == std::string::npos)
            break;
        names.insert(text.substr(open + 1, close - open - 1));
    }
    return names;
}

// The first id that names a supported language wins: nb-NO is passed over and de-CH gives German
// before en-US is reached. For Chinese a script decides before the region, so zh-Hans-HK is
// Simplified, while TW, HK or MO without a script means Traditional and anything else Simplified.
// POSIX forms work too, with the encoding and modifier ignored. If nothing matches, or the list is
// empty, the result is English.
TEST(L10n, PreferredLanguage)
{
    struct Case {
        std::vector<std::string> ids;
        Lang lang;
    } cases[] = {
        {{"nb-NO", "de-CH", "en-US"}, Lang::de},
        {{"zh-Hant-TW"}, Lang::zhHant},
        {{"zh-HK"}, Lang::zhHant},
        {{"zh-MO"}, Lang::zhHant},
        {{"zh-Hans-HK"}, Lang::zhHans},
        {{"zh-Latn"}, Lang::zhHans},
        {{"zh-SG"}, Lang::zhHans},
        {{"zh"}, Lang::zhHans},
        {{"zh_TW.UTF-8"}, Lang::zhHant},
        {{"pt-PT"}, Lang::ptBR},
        {{"pt"}, Lang::ptBR},
        {{"sv"}, Lang::en},
        {{}, Lang::en},
        {{"C", "POSIX", "fr_CA.UTF-8@euro"}, Lang::fr},
        {{"", "ja-JP"}, Lang::ja},
        {{"ko_KR"}, Lang::ko},
        {{"EN-gb"}, Lang::en},
    };
    for (const auto& c : cases) {
        // Joined only to label a failing case with its ids.
        std::string joined;
        for (const auto& id : c.ids)
            joined += id + " ";
        EXPECT_EQ(L10n::preferred(c.ids), c.lang) << joined;
    }
}

TEST(Tr, LookupFallsBackToEnglishThenTheKey)
{
    // The first table is the language's own and the second the English fallback. "saved" is
    // missing from the first, so it shows the step between the two.
    const Tr fr{Lang::fr, {{"save", "Enregistrer"}, {"empty", ""}}, {{"save", "Save"}, {"saved", "Saved"}, {"empty", "E"}}};
    EXPECT_EQ(fr["save"], "Enregistrer");
    EXPECT_EQ(fr["saved"], "Saved");
    EXPECT_EQ(fr["nowhere"], "nowhere");
    // The subscript turns a missing key into its own name; lookup reports it as missing, for
    // callers that must know the difference.
    EXPECT_EQ(fr.lookup("nowhere"), std::nullopt);
    // An empty text of the language wins over the fallback.
    EXPECT_EQ(fr["empty"], "");
    // Accessors read exactly as the subscript.
    EXPECT_EQ(fr.save(), "Enregistrer");
    EXPECT_EQ(fr.saved(), "Saved");
    EXPECT_EQ(fr.timings(), "timings");

    // English has no fallback of its own.
    const Tr en{Lang::en, {{"save", "Save"}}, {}};
    // With an empty fallback, a missing key goes straight to its own name, and a default Tr does
    // the same for every key.
    EXPECT_EQ(en["saved"], "saved");
    EXPECT_EQ(Tr{}.saved(), "saved");
}

TEST(Tr, FamiliesAndLines)
{
    // The entries are split over both tables so that each line of siriWhere takes a different
    // path: 0 comes from the language, 1 and 3 from English, and 2 is in neither and shows its
    // key. The text "null" is an ordinary string here.
    const Tr tr{Lang::de,
                {{"errors.auth", "Schlüssel abgelehnt"}, {"siriWhere.0", "null"}},
                {{"errors.gone-x", "x"}, {"problems.bad-start-advice", "advice"}, {"siriWhere.1", "one"},
                 {"siriWhere.3", "three"}, {"outcome.busy", "Busy"}}};
    EXPECT_EQ(tr.errors("auth"), "Schlüssel abgelehnt");
    // Family lookups give nothing, not the key, when there is no text. The suffix must match whole
    // and in the same case: "gone" does not find "errors.gone-x", and "bad-start" does not find
    // its advice.
    EXPECT_EQ(tr.errors("Auth"), std::nullopt);
    EXPECT_EQ(tr.errors("gone"), std::nullopt);
    EXPECT_EQ(tr.problems("bad-start"), std::nullopt);
    EXPECT_EQ(tr.problems("bad-start-advice"), "advice");
    EXPECT_EQ(tr.outcome("busy"), "Busy");
    EXPECT_EQ(tr.siriWhere(), (std::vector<std::string>{"null", "one", "siriWhere.2", "three"}));
    EXPECT_EQ(Tr{}.siriWhere(), (std::vector<std::string>{"siriWhere.0", "siriWhere.1", "siriWhere.2", "siriWhere.3"}));
}

TEST(Tr, FmtSubstitutesOnce)
{
    // A name without a value keeps its braces, as {other} does, and so does a brace without a
    // partner. In "{{name}}" the first brace is copied as it stands and the inner placeholder is
    // filled, giving "{x}". Names are case-sensitive, and "{}" looks up the empty name.
    struct Case {
        const char* text;
        Tr::Values values;
        const char* result;
    } cases[] = {
        {"{n} of {n}", {{"n", "2"}}, "2 of 2"},
        {"{total} s ({reply} s)", {{"total", "5.0"}, {"reply", "3.9"}}, "5.0 s (3.9 s)"},
        {"Hi {name}, {other}", {{"name", "A"}}, "Hi A, {other}"},
        // A value holding a placeholder is never substituted again, whatever the order of names.
        {"{a} and {b}", {{"a", "{b}"}, {"b", "{a}"}}, "{b} and {a}"},
        {"{name}", {{"name", "{name}"}}, "{name}"},
        {"{{name}}", {{"name", "x"}}, "{x}"},
        {"{", {{"name", "x"}}, "{"},
        {"{name", {{"name", "x"}}, "{name"},
        {"}{name}{", {{"name", "x"}}, "}x{"},
        {"{Name}", {{"name", "x"}}, "{Name}"},
        {"", {{"name", "x"}}, ""},
        {"{}", {{"", "empty"}}, "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tr::fmt(c.text, c.values), c.result) << c.text;
    // The "{b}" put in for a is output, not input: the scan moves past it, so only the second
    // placeholder of the text becomes 2.
    EXPECT_EQ(Tr::fmt("{a}{b}", std::map<std::string, std::string, std::less<>>{{"a", "{b}"}, {"b", "2"}}), "{b}2");
}

TEST(Tr, OutcomeLabels)
{
    const Tr tr{Lang::en,
                {{"outcomeStopped", "Stopped"}, {"outcome.no-reply", "No reply"}, {"outcome.answered", "Answered"},
                 {"outcome.other", "Other"}},
                {}};
    // An ending of ":disconnect" decides first, whatever stands before it. Otherwise the part
    // before the first colon is looked up, so "no-reply:upstream:late" reads outcome.no-reply, and
    // an outcome without a text of its own takes outcome.other.
    struct Case {
        const char* outcome;
        const char* label;
    } cases[] = {
        {"answered", "Answered"},
        {"no-reply:upstream", "No reply"},
        {"no-reply:upstream:late", "No reply"},
        {"no-reply:disconnect", "Stopped"},
        {"weird:thing:disconnect", "Stopped"},
        {"busy", "Other"},
        {"", "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tr.outcomeLabel(c.outcome), c.label) << c.outcome;
    // When outcome.other is missing as well, the raw outcome comes back whole, with its part after
    // the colon.
    EXPECT_EQ(Tr{}.outcomeLabel("busy:x"), "busy:x");
    EXPECT_EQ(Tr{}.outcomeLabel("a:disconnect"), "outcomeStopped");
    // The empty outcome is looked up like the others, under the key "outcome." with nothing after
    // the dot.
    const Tr withEmpty{Lang::en, {{"outcome.", "dot"}}, {}};
    EXPECT_EQ(withEmpty.outcomeLabel(""), "dot");

    // The colon part matters to both: a bare "disconnect" is not a stop, and a bare "no-reply"
    // does not count as sent.
    EXPECT_TRUE(ActivityOutcome::stopped("not-sent:disconnect"));
    EXPECT_FALSE(ActivityOutcome::stopped("disconnect"));
    EXPECT_TRUE(ActivityOutcome::sent("no-reply:upstream"));
    EXPECT_FALSE(ActivityOutcome::sent("no-reply"));
}

TEST(Tr, Locale)
{
    const auto ptBR = Tr{Lang::ptBR, {}, {}}.locale();
    EXPECT_STREQ(ptBR.getLanguage(), "pt");
    EXPECT_STREQ(ptBR.getCountry(), "BR");
    const auto zhHant = Tr{Lang::zhHant, {}, {}}.locale();
    // The language code zh is shared by both Chinese tables, so the script has to tell them apart.
    EXPECT_STREQ(zhHant.getScript(), "Hant");
}

TEST(UIStringKeys, Invariants)
{
    const auto& all = UIStringKeys::all;
    // Adding or removing a key means changing this number and the matching one below: 398 plain
    // keys, 10 errors, 5 problems, 26 outcomes and 4 siriWhere lines make 443.
    static_assert(UIStringKeys::all.size() == 443, "the key count");
    // The order is a requirement, since the tests find keys by binary search. In a sorted list
    // duplicates are neighbours, so adjacent_find is enough to rule them out.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());

    const auto& appOnly = UIStringKeys::appOnly();
    // Of these 309, 26 are the outcome family and the other 283 are plain keys, so a new outcome
    // changes this count too.
    EXPECT_EQ(appOnly.size(), 309u);
    std::size_t plain = 0;
    std::map<std::string, std::vector<std::string>> families;
    for (std::string_view key : all) {
        const auto dot = key.find('.');
        if (dot == std::string_view::npos) {
            ++plain;
            continue;
        }
        // The prefix keeps its dot: "errors.auth" is split into "errors." and "auth".
        const std::string prefix(key.substr(0, dot + 1));
        families[prefix].emplace_back(key.substr(dot + 1));
        // Families are not mixed: the outcome keys are all app-only, and no key of another family
        // is.
        EXPECT_EQ(appOnly.contains(key), prefix == "outcome.") << key;
    }
    for (std::string_view key : appOnly)
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), key)) << key;
    EXPECT_EQ(plain, 398u);
    EXPECT_EQ(families["errors."],
              (std::vector<std::string>{"auth", "confirm-name", "confirm-non-strict", "created-new", "forbidden", "gone",
                                        "no-credentials", "probe-disabled", "signing-consent", "upstream"}));
    EXPECT_EQ(families["problems."], (std::vector<std::string>{"bad-start-advice", "in-use", "search-start-advice",
                                                               "unsafe-chars", "wrong-script-advice"}));
    EXPECT_EQ(families["outcome."].size(), 26u);
    EXPECT_EQ(families["siriWhere."], (std::vector<std::string>{"0", "1", "2", "3"}));
    // A few of the keys used outside the app, spot-checked.
    for (const char* key : {"accessOk", "failed", "youSay", "title"})
        EXPECT_FALSE(appOnly.contains(key)) << key;
    for (const char* key : {"keyNone", "timings", "importDone", "windowNote"})
        EXPECT_TRUE(appOnly.contains(key)) << key;
}

TEST(StringTables, BuiltTablesAgreeWithTheKeysAndWithEnglish)
{
    // English must be complete because it is the last real text before a bare key is shown. The
    // other built tables may lack keys, which fall back to English, so for them only unknown keys
    // and differing placeholders count as errors.
    const StringTable english = L10n::table(Lang::en, builtResources);
    for (std::string_view key : UIStringKeys::all)
        EXPECT_TRUE(english.contains(key)) << "English lacks " << key;

    for (Lang lang : allLangs) {
        const StringTable table = L10n::table(lang, builtResources);
        EXPECT_FALSE(table.empty()) << code(lang);
        for (const auto& [key, text] : table) {
            EXPECT_TRUE(std::binary_search(UIStringKeys::all.begin(), UIStringKeys::all.end(), key))
                << code(lang) << " has the unknown key " << key;
            const auto en = english.find(key);
            if (en != english.end())
                EXPECT_EQ(placeholders(text), placeholders(en->second)) << code(lang) << " " << key;
        }
    }

    // The placeholders each key's callers fill.
    const std::map<std::string, std::set<std::string>> filled{
        {"activityReason", {"reason"}}, {"activityStep", {"n"}}, {"timings", {"total", "reply"}},
        {"timingTotal", {"total"}}, {"importFailed", {"reason"}}, {"importDone", {"bots", "shortcuts"}},
        {"shortcutsWorking", {"n"}}, {"heroTitle", {"bot", "siri"}}, {"guideStep", {"n", "total"}},
        {"menuLast", {"outcome", "time"}}, {"helpAgent", {"path"}}, {"langSuggest", {"lang", "newLang"}},
        {"importFound", {"folder", "bots", "shortcuts"}}, {"importKeep", {"label", "bot"}},
        {"importSettingsNote", {"folder"}}, {"phConnect", {"name", "host"}}, {"installRenamed", {"copy", "name"}},
        {"updateAvailable", {"version"}}, {"phoneBatch", {"n"}}, {"expires", {"time"}}, {"confirmCreate", {"name"}},
        {"confirmRemoveBot", {"name"}}, {"confirmRevoke", {"name"}}, {"createdSameName", {"name"}},
        {"entryNumberOnly", {"name"}}, {"installTaken", {"name"}}, {"installTitle", {"name"}}, {"useName", {"name"}}};
    for (const auto& [key, text] : english) {
        const auto it = filled.find(key);
        // A key that is not listed above must have no placeholders at all, so a new placeholder in
        // an English text needs an entry there.
        EXPECT_EQ(placeholders(text), it == filled.end() ? std::set<std::string>() : it->second) << key;
    }
}

// Everything a text holds in braces, each occurrence once; a brace without its partner counts
// as a placeholder of its own, so it can never match an English text.
std::multiset<std::string> braces(const std::string& text)
{
    // A multiset, so that a translation using {name} once where English uses it twice is noticed.
    std::multiset<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}') {
            found.insert("unopened }");
        } else if (text[i] == '{') {
            // Looks for either brace, because another opening brace before the closing one leaves
            // the first unclosed. The scan then resumes at the next character, so "{{name}}" gives
            // "unclosed {", then "name", then "unopened }" for the last brace.
            const auto close = text.find_first_of("{}", i + 1);
            if (close == std::string::npos || text[close] == '{') {
                found.insert("unclosed {");
                continue;
            }
            found.insert(text.substr(i + 1, close - i - 1));
            // The loop's own increment steps past the closing brace, which would otherwise be
            // counted as unopened.
            i = close;
        }
    }
    return found;
}

// The only texts a language may share with English: names, and words those languages spell the
// same way. Anything else equal to English is an untranslated text.
struct SameAsEnglish {
    std::string_view key;
    std::vector<Lang> langs; // empty: every language
    // Not used in the comparison, but it must not be empty: each exception has to be justified.
    std::string_view reason;
};
const SameAsEnglish sameAsEnglish[] = {
    {"title", {}, "the app's name"},
    {"installPhone", {}, "the phone's product name"},
    {"timingTotal", {Lang::es, Lang::fr, Lang::de, Lang::it, Lang::ptBR}, "a number and the unit symbol s"},
    {"bot", {Lang::es, Lang::fr, Lang::de, Lang::it, Lang::ptBR}, "these languages use the English word"},
    {"botTitle", {Lang::es, Lang::fr, Lang::de, Lang::it, Lang::ptBR}, "these languages use the English word"},
    {"stepBot", {Lang::es, Lang::fr, Lang::de, Lang::it, Lang::ptBR}, "these languages use the English word"},
    {"aboutVersion", {Lang::fr, Lang::de}, "spelt the same in French and German"},
    {"macDownloads", {Lang::de, Lang::ptBR}, "the folder's own name in those languages"},
    {"macApplications", {Lang::fr}, "the folder's own name in French"},
};

// An entry with no languages listed allows the key to equal English in all of them.
bool mayEqualEnglish(std::string_view key, Lang lang)
{
    return std::any_of(std::begin(sameAsEnglish), std::end(sameAsEnglish), [&](const SameAsEnglish& s) {
        return s.key == key && (s.langs.empty() || std::find(s.langs.begin(), s.langs.end(), lang) != s.langs.end());
    });
}

TEST(StringTables, EveryKeyHasItsOwnTextInEveryLanguage)
{
    // Reads the source catalogue, where a missing translation is still visible as missing, instead
    // of going through load, which would cover it with English.
    const auto tables = L10n::catalog(fs::path(VELMORA_TEST_STRINGS_SOURCE) / "catalog.json");
    ASSERT_EQ(tables.size(), allLangs.size());
    const StringTable& english = tables.at(Lang::en);

    // A renamed or removed key must not leave its exception behind in the list.
    for (const auto& s : sameAsEnglish) {
        EXPECT_TRUE(std::binary_search(UIStringKeys::all.begin(), UIStringKeys::all.end(), s.key)) << s.key;
        EXPECT_FALSE(s.reason.empty()) << s.key;
    }

    for (Lang lang : allLangs) {
        if (lang == Lang::en)
            continue;
        const StringTable& table = tables.at(lang);
        for (const auto& [key, text] : table)
            EXPECT_TRUE(std::binary_search(UIStringKeys::all.begin(), UIStringKeys::all.end(), key))
                << code(lang) << " has the unknown key " << key;
        for (std::string_view key : UIStringKeys::all) {
            const auto en = english.find(key);
            const auto it = table.find(key);
            // Ends the test on failure, because the checks below read the English text through
            // this iterator.
            ASSERT_NE(en, english.end()) << key;
            // An empty text is as bad as none: Tr lets it win over the English fallback, so the
            // user would see a blank.
            if (it == table.end() || it->second.empty()) {
                ADD_FAILURE() << code(lang) << " has no text for " << key;
                continue;
            }
            const std::string& text = it->second;
            EXPECT_EQ(braces(text), braces(en->second)) << code(lang) << " " << key << ": " << text;
            if (text == en->second)
                EXPECT_TRUE(mayEqualEnglish(key, lang)) << code(lang) << " " << key << " is still English";
            // These names must stand unchanged in a translation, but only where the English text
            // itself has them.
            for (const char* name : {"Vare Zid", "Velmora", "Siri"})
                if (en->second.find(name) != std::string::npos)
                    EXPECT_NE(text.find(name), std::string::npos) << code(lang) << " " << key << " lacks " << name;
        }
    }
}

// Pins down the helper that the comparison of translations depends on, including repeated names
// and unmatched braces.
TEST(StringTables, BracesOfAText)
{
    using Set = std::multiset<std::string>;
    struct Case {
        const char* text;
        Set found;
    } cases[] = {
        {"plain", {}},
        {"{n} of {total}", {"n", "total"}},
        {"{name} and {name}", {"name", "name"}},
        {"{a", {"unclosed {"}},
        {"a}", {"unopened }"}},
        {"{{name}}", {"unclosed {", "name", "unopened }"}},
        {"{}", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(braces(c.text), c.found) << c.text;
}

TEST(StringTables, LoadingAndItsFallbacks)
{
    test::TempDir dir;
    fs::create_directories(dir / "strings");
    FileUtil::writePrivateFile(dir / "strings/en.json", R"({"save": "Save", "saved": "Saved"})");
    FileUtil::writePrivateFile(dir / "strings/fr.json", R"({"save": "Enregistrer"})");
    // One value that is not a string spoils the whole table, so even the valid "save" is dropped.
    // The Italian file is an array, the Spanish one is cut off and no Japanese one exists; all
    // four give an empty table.
    FileUtil::writePrivateFile(dir / "strings/de.json", R"({"save": "Speichern", "count": 3})");
    FileUtil::writePrivateFile(dir / "strings/it.json", R"(["save"])");
    FileUtil::writePrivateFile(dir / "strings/es.json", R"({"save": )");

    const Tr fr = L10n::load(Lang::fr, dir.path());
    EXPECT_EQ(fr.save(), "Enregistrer");
    EXPECT_EQ(fr.saved(), "Saved");
    EXPECT_EQ(fr.cancel(), "cancel");
    // English is not its own fallback: its texts are already in the main table.
    EXPECT_TRUE(L10n::load(Lang::en, dir.path()).fallback.empty());
    for (Lang broken : {Lang::de, Lang::it, Lang::es, Lang::ja})
        EXPECT_TRUE(L10n::table(broken, dir.path()).empty()) << code(broken);
    // A broken German file leaves the interface in English instead of failing to load.
    EXPECT_EQ(L10n::load(Lang::de, dir.path()).save(), "Save");
}

// No line ever breaks inside the service's name: every interface text, in every language and in
// the English fallback, holds it with a no-break space.
TEST(StringTables, TheServiceNameIsHeldTogether)
{
    // U+00A0 is the no-break space, which differs from the ordinary space searched for below.
    const std::string whole = "Vare\u00A0Zid";
    std::size_t named = 0;
    for (Lang lang : allLangs) {
        const Tr tr = L10n::load(lang, builtResources);
        for (const StringTable* table : {&tr.table, &tr.fallback})
            for (const auto& [key, text] : *table) {
                EXPECT_EQ(text.find("Vare Zid"), std::string::npos) << code(lang) << " " << key << ": " << text;
                // Adds one for each text that has the name in its held form. The check after the
                // loop needs at least one, since otherwise the test could pass on tables that
                // never mention it.
                named += text.find(whole) != std::string::npos;
            }
    }
    EXPECT_GT(named, 0u);

    const struct {
        std::string text, shown;
    } cases[] = {
        {"Open Vare Zid.", "Open " + whole + "."},
        {"Vare Zid, then Vare Zid", whole + ", then " + whole},
        {"Vare\u00A0Zid", whole},
        {"Vare  Zid, VareZid, vare zid", "Vare  Zid, VareZid, vare zid"},
        {"", ""},
    };
    // Only the exact spelling with a single ordinary space is replaced, at each place it occurs. A
    // text already in the held form stays as it is, so applying shown twice changes nothing more.
    for (const auto& c : cases)
        EXPECT_EQ(L10n::shown(c.text), c.shown) << c.text;
}

TEST(StringTables, Catalogue)
{
    test::TempDir dir;
    // Language codes must match exactly, or "EN" would bring in the text "x". In "odd" no language
    // has a string value, so French, which appears only there, gets no table and three remain.
    // Entries that are empty or not objects are skipped without spoiling "save".
    FileUtil::writePrivateFile(dir / "c.json", R"({"strings": {
        "save": {"localizations": {"en": {"stringUnit": {"value": "Save"}}, "de": {"stringUnit": {"value": "Speichern"}},
                                   "pt": {"stringUnit": {"value": "Salvar"}}, "EN": {"stringUnit": {"value": "x"}},
                                   "pt-BR": {"stringUnit": {"value": "Salvar"}}}},
        "odd": {"localizations": {"en": {"stringUnit": {"value": 3}}, "fr": {"stringUnit": {}}, "de": {}}},
        "bare": {}, "junk": 5}})");
    const auto tables = L10n::catalog(dir / "c.json");
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables.at(Lang::en), (StringTable{{"save", "Save"}}));
    EXPECT_EQ(tables.at(Lang::de), (StringTable{{"save", "Speichern"}}));
    EXPECT_EQ(tables.at(Lang::ptBR), (StringTable{{"save", "Salvar"}}));

    // Valid JSON without usable strings gives no tables and no error.
    for (const char* text : {"[1]", R"({"strings": []})", "{}", R"({"strings": {}})"}) {
        FileUtil::writePrivateFile(dir / "c.json", text);
        EXPECT_TRUE(L10n::catalog(dir / "c.json").empty()) << text;
    }
    // Text that cannot be parsed and a missing file both throw, unlike L10n::table, which answers
    // such input with an empty table.
    FileUtil::writePrivateFile(dir / "c.json", "{");
    EXPECT_THROW(L10n::catalog(dir / "c.json"), std::exception);
    EXPECT_THROW(L10n::catalog(dir / "missing.json"), std::exception);
}

} // namespace
} // namespace velmora
