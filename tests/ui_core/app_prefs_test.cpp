/*
 * Checks how AppPrefs decodes its JSON file, falls back to defaults and writes the file back.
 * Unusable content is not reported on loading: depending on the key, either that value or the
 * whole object returns to its defaults. A failed save, in contrast, throws. Objects are mostly
 * compared whole, so a key that changes by mistake fails a case as surely as one that was not
 * read.
 */
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"
#include "core/store/home.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"
#include "ui/app_prefs.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Each call replaces the file, so the rows of a table can share one folder without seeing each
// other's text.
AppPrefs loaded(const test::TempDir& dir, const std::string& text)
{
    Home home(dir.path());
    FileUtil::writePrivateFile(AppPrefs::file(home), text);
    return AppPrefs::load(home);
}

// Each row lists only its differences from the defaults. The older and the newer icon key do not
// read the same word alike: "glow" under appIcon becomes automatic, while under icon it stays
// glow.
TEST(AppPrefs, DecodeTable)
{
    test::TempDir dir;
    const AppPrefs defaults;
    struct Case {
        const char* file;
        std::function<void(AppPrefs&)> expect;  // applied to the defaults
    } cases[] = {
        {R"({})", [](AppPrefs&) {}},
        {R"([1, 2])", [](AppPrefs&) {}},
        {"", [](AppPrefs&) {}},
        {"{not json", [](AppPrefs&) {}},
        {R"({"keepAwake": null, "icon": null, "builtFor": null})", [](AppPrefs&) {}},
        {R"({"keepAwake": false, "appearance": "dark", "icon": "glow", "languageSeen": true, "importDismissed": true,
             "macHintsDone": true, "siriLangBefore": "xx-YY", "builtFor": {"aa": "h:1"}, "installTarget": "mac",
             "addedOnMac": ["aa", "bb"], "showMenuBar": false, "unknown": 5})",
         [](AppPrefs& p) {
             // Every value in this row differs from its default, so a key that loading missed
             // would show up. The unknown key is ignored and does not reset the others.
             p.keepAwake = false;
             p.appearance = Appearance::dark;
             p.icon = IconChoice::glow;
             p.languageSeen = p.importDismissed = p.macHintsDone = true;
             p.siriLangBefore = "xx-YY";
             p.builtFor = {{"aa", "h:1"}};
             p.installTarget = InstallTarget::mac;
             p.addedOnMac = {"aa", "bb"};
             p.showMenuBar = false;
         }},
        // A strict key of the wrong type resets every key, the forgiving ones included.
        {R"({"keepAwake": "yes", "appearance": "dark", "showMenuBar": false})", [](AppPrefs&) {}},
        {R"({"macHintsDone": 1, "languageSeen": true, "addedOnMac": ["a"]})", [](AppPrefs&) {}},
        // A forgiving key of the wrong type resets itself only.
        {R"({"appearance": "sepia", "languageSeen": true})", [](AppPrefs& p) { p.languageSeen = true; }},
        {R"({"showMenuBar": "no", "keepAwake": false})", [](AppPrefs& p) { p.keepAwake = false; }},
        {R"({"installTarget": "Mac", "importDismissed": true})", [](AppPrefs& p) { p.importDismissed = true; }},
        {R"({"siriLangBefore": 7, "builtFor": {"a": "h:1", "b": 2}, "addedOnMac": ["a", 3], "showMenuBar": false})",
         [](AppPrefs& p) { p.showMenuBar = false; }},
        {R"({"builtFor": ["a"], "addedOnMac": {"a": "b"}})", [](AppPrefs&) {}},
        // The older icon key, read only when `icon` gives nothing usable.
        {R"({"appIcon": "glow"})", [](AppPrefs& p) { p.icon = IconChoice::automatic; }},
        {R"({"appIcon": "white"})", [](AppPrefs& p) { p.icon = IconChoice::white; }},
        {R"({"appIcon": "black", "icon": "nope"})", [](AppPrefs& p) { p.icon = IconChoice::black; }},
        {R"({"appIcon": "white", "icon": "black"})", [](AppPrefs& p) { p.icon = IconChoice::black; }},
        {R"({"appIcon": "automatic"})", [](AppPrefs&) {}},
        {R"({"appIcon": "white", "icon": 3})", [](AppPrefs& p) { p.icon = IconChoice::white; }},
    };
    for (const auto& c : cases) {
        // Starts again from the defaults for each row. A collection is taken whole or not at all:
        // {"a": "h:1", "b": 2} under builtFor loses the good entry with the bad one, so that row
        // expects an empty map.
        AppPrefs expected = defaults;
        c.expect(expected);
        EXPECT_EQ(loaded(dir, c.file), expected) << c.file;
    }
    // Nested past any stack: refused as a whole, like text that is no JSON.
    EXPECT_EQ(loaded(dir, R"({"keepAwake": false, "x": )" + test::deeplyNested() + "}"), defaults);
}

// The decode table compares with a default-built object and would not notice a changed default;
// the values themselves are pinned here.
TEST(AppPrefs, MissingFileGivesDefaultsAndLoadingWritesNothing)
{
    test::TempDir dir;
    Home home(dir.path());
    const AppPrefs p = AppPrefs::load(home);
    EXPECT_TRUE(p.keepAwake);
    EXPECT_EQ(p.appearance, Appearance::system);
    EXPECT_EQ(p.icon, IconChoice::automatic);
    EXPECT_FALSE(p.languageSeen || p.importDismissed || p.macHintsDone);
    EXPECT_FALSE(p.siriLangBefore || p.installTarget);
    EXPECT_TRUE(p.builtFor.empty() && p.addedOnMac.empty());
    EXPECT_TRUE(p.showMenuBar);
    EXPECT_FALSE(fs::exists(AppPrefs::file(home)));

    FileUtil::writePrivateFile(AppPrefs::file(home), "[]");
    AppPrefs::load(home);
    // The array is unusable as preferences, yet loading leaves it in place and does not replace it
    // with defaults.
    EXPECT_EQ(FileUtil::readIfExists(AppPrefs::file(home)), "[]");
}

TEST(AppPrefs, SaveWritesTheWholeFile)
{
    test::TempDir dir;
    Home home(dir.path());
    AppPrefs().save(home);
    const auto written = FileUtil::readJSONValue(AppPrefs::file(home));
    ASSERT_TRUE(written);
    // siriLangBefore and installTarget have no value by default and are left out, not written as
    // null. Comparing parsed values keeps key order and spacing out of the test.
    EXPECT_EQ(*written, nlohmann::json::parse(R"({"addedOnMac": [], "appearance": "system", "builtFor": {},
        "icon": "automatic", "importDismissed": false, "keepAwake": true, "languageSeen": false,
        "macHintsDone": false, "showMenuBar": true})"));
    EXPECT_EQ(FileUtil::mode(AppPrefs::file(home)), 0600u);

    // The older key is dropped by the first save; every value survives a round trip.
    FileUtil::writePrivateFile(AppPrefs::file(home), R"({"appIcon": "black"})");
    // Loading moves the older key's value into icon, and the save below writes it under the new
    // name. That is why black is still there at the end although appIcon is gone from the file.
    AppPrefs p = AppPrefs::load(home);
    p.siriLangBefore = "de-DE";
    p.installTarget = InstallTarget::iphone;
    p.builtFor["0123456789ab"] = "mac.local:8787";
    p.addedOnMac = {"b", "a"};
    p.save(home);
    const auto text = FileUtil::readIfExists(AppPrefs::file(home));
    EXPECT_EQ(text->find("appIcon"), std::string::npos);
    EXPECT_EQ(text->back(), '\n');
    EXPECT_EQ(AppPrefs::load(home), p);
    EXPECT_EQ(AppPrefs::load(home).icon, IconChoice::black);
}

TEST(AppPrefs, FailedSaveLeavesTheFile)
{
    test::TempDir dir;
    Home home(dir.path());
    // A folder in the file's place cannot be replaced.
    fs::create_directories(AppPrefs::file(home) / "inside");
    // The child folder makes the obstacle non-empty, so a plain remove could not clear it either,
    // and its survival shows that nothing was deleted on the way to the error.
    EXPECT_THROW(AppPrefs().save(home), std::exception);
    EXPECT_TRUE(fs::is_directory(AppPrefs::file(home) / "inside"));
    // A path that cannot be read as a file loads as the defaults and does not throw.
    EXPECT_EQ(AppPrefs::load(home), AppPrefs());
}

} // namespace
} // namespace velmora
