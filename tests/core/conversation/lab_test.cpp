/*
 * Checks the fixed parts of the lab without a service: scenario names, scripts in both languages,
 * the comparison of heard words with expected ones, and the state file. A script is a list of
 * replies, the opening first, each with its text and optionally a delay, a mode and the words
 * awaited next. The texts are compared literally or by length, so a change in wording shows up
 * here. The state tests write a file to a temporary directory and read it back, looking at the
 * fallbacks and at what gets logged.
 */
#include "core/conversation/lab.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/file_util.hpp"
#include "core/text/text.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

using Mode = LoopResponse::Mode;

TEST(Lab, ScenarioTextsAndNumbers)
{
    // In the order of Lab::allScenarios, as both are walked with one index.
    const std::vector<std::string_view> texts = {"E1", "E1b", "E2", "E3", "E4", "E5", "E6", "E7"};
    for (std::size_t i = 0; i < Lab::allScenarios.size(); ++i) {
        EXPECT_EQ(Lab::text(Lab::allScenarios[i]), texts[i]);
        EXPECT_EQ(Lab::scenarioFrom(texts[i]), Lab::allScenarios[i]);
    }
    // The number alone doesn't identify a scenario: the B variant of test one also has 1.
    EXPECT_EQ(Lab::number(LabScenario::e1b), 1);
    EXPECT_EQ(Lab::number(LabScenario::e7), 7);
    // Names are matched exactly, case included.
    EXPECT_EQ(Lab::scenarioFrom("e3"), std::nullopt);
    EXPECT_EQ(Lab::scenarioFrom("E8"), std::nullopt);
    EXPECT_EQ(Lab::scenarioFrom("E1B"), std::nullopt);
}

TEST(Lab, Scripts)
{
    struct Case {
        LabScenario scenario;
        // Counts the opening too, so a script of two replies takes one answer from the user.
        std::size_t replies;
        std::string_view lastSay;
    };
    const Case cases[] = {
        {LabScenario::e1, 2, "An empty answer arrived, and the Shortcut didn't stop by itself. Test one is done."},
        {LabScenario::e1b, 3, "An empty answer arrived, and the Shortcut didn't stop by itself. Test one B is done."},
        {LabScenario::e2, 5, "Test two is done."},
        {LabScenario::e3, 3, "Test three is done."},
        {LabScenario::e4, 6, "Test four is done."},
        {LabScenario::e5, 7, "This is the last answer. Test five is done."},
        {LabScenario::e6, 2, "I got your no, so the Shortcut didn't stop by itself. Test six is done."},
        {LabScenario::e7, 2, "Waited 12 seconds."},
    };
    // The 12 is the wait time in seconds. It shows up in E7's last reply; E5 below keeps its own
    // eight seconds regardless.
    for (const Case& c : cases) {
        const auto script = Lab::scenario(c.scenario, ReplyLang::en, 12);
        // Asserted, because front() and back() need a script that isn't empty.
        ASSERT_EQ(script.size(), c.replies) << Lab::text(c.scenario);
        EXPECT_EQ(script.back().say, c.lastSay) << Lab::text(c.scenario);
        EXPECT_EQ(script.front().delayMs, std::nullopt) << "the first reply is never delayed";
    }

    const auto e7 = Lab::scenario(LabScenario::e7, ReplyLang::en, 12);
    // Given in seconds, stored in milliseconds: 12 becomes 12000.
    EXPECT_EQ(e7[1].delayMs, 12000);
    // Any words will do after E7's opening, so there is nothing to compare them with.
    EXPECT_EQ(e7[0].expect, std::nullopt);

    const auto e5 = Lab::scenario(LabScenario::e5, ReplyLang::en, 12);
    for (std::size_t i = 1; i < e5.size(); ++i)
        EXPECT_EQ(e5[i].delayMs, 8000) << i;
    EXPECT_EQ(e5[1].say, "This is answer 1; the bot took eight seconds. Say anything again.");

    const auto e4 = Lab::scenario(LabScenario::e4, ReplyLang::en, 12);
    // One entry per reply, in order. The closing reply sets no mode, as no answer follows it.
    const std::vector<std::optional<Mode>> modes = {Mode::v1, Mode::v2, Mode::v1, Mode::v2, Mode::v2, std::nullopt};
    for (std::size_t i = 0; i < e4.size(); ++i)
        EXPECT_EQ(e4[i].mode, modes[i]) << i;
    EXPECT_EQ(e4[0].expect, Lab::en().ok);
    // What a reply expects is the user's next answer, not its own text. Reply 2 ends by asking for
    // the last word, so it awaits the marker.
    EXPECT_EQ(e4[2].expect, Lab::en().marker);
    EXPECT_EQ(e4[5].expect, std::nullopt);
    EXPECT_EQ(Lab::scenario(LabScenario::e1b, ReplyLang::en, 8)[0].expect, Lab::en().ok);
    EXPECT_EQ(Lab::scenario(LabScenario::e6, ReplyLang::en, 8)[0].expect, Lab::en().no);
    EXPECT_EQ(Lab::scenario(LabScenario::e2, ReplyLang::en, 8)[3].expect, Lab::en().pause);

    // Only zh-CN speaks Chinese.
    EXPECT_EQ(Lab::scenario(LabScenario::e2, ReplyLang::zhTW, 8)[0].say, Lab::en().e2[0]);
    EXPECT_EQ(Lab::scenario(LabScenario::e7, ReplyLang::zhCN, 8)[1].say, "等了8秒。");
    EXPECT_EQ(Lab::off(ReplyLang::zhTW), "The lab is off. Start Velmora on the Mac with: velmora start --lab.");
    EXPECT_EQ(Lab::off(ReplyLang::zhCN), "实验模式没有打开。请在 Mac 上用 velmora start --lab 启动。");
}

// The closing line puts the number in words and adds the letter for the B variant, which E1 and
// E1b need to be told apart.
TEST(Lab, TextsOfBothLanguages)
{
    EXPECT_EQ(Lab::en().done(LabScenario::e1b), "Test one B is done.");
    EXPECT_EQ(Lab::en().done(LabScenario::e4), "Test four is done.");
    EXPECT_EQ(Lab::zh().done(LabScenario::e1b), "实验一乙结束。");
    EXPECT_EQ(Lab::zh().done(LabScenario::e3), "实验三结束。");
    EXPECT_EQ(Lab::zh().e5Answer(2), "这是第2轮的回答，模拟机器人想了八秒。请再随便说一句。");

    // The long answers, by the lengths they are known by.
    const std::string& l = Lab::en().e4[2];
    // 436 characters of filler plus a tail of 48 that names the marker word and asks for it: 484.
    EXPECT_EQ(Text::scalarCount(l), 484u);
    EXPECT_EQ(l.substr(436), " The last word is watermelon. Say the last word.");
    const std::string& z = Lab::zh().e4[2];
    const std::string zTail = "最后一个词是西瓜。请说出最后一个词。";
    ASSERT_TRUE(z.ends_with(zTail));
    // size() counts bytes, scalarCount() characters. The Chinese filler is 519 bytes but 177
    // characters, as most of them take three bytes in UTF-8. Cutting at 519 falls between two
    // characters.
    EXPECT_EQ(z.size() - zTail.size(), 519u);
    EXPECT_EQ(Text::scalarCount(z.substr(0, 519)), 177u);
    // The longer answer repeats the filler: 2 × 519 = 1038 bytes in Chinese, with nothing in
    // between. The English one has a space between the halves: 436 + 1 + 436 = 873.
    EXPECT_EQ(Lab::zh().e4[4].substr(0, 1038), z.substr(0, 519) + z.substr(0, 519));
    EXPECT_EQ(Lab::en().e4[4].substr(0, 873), l.substr(0, 436) + " " + l.substr(0, 436));
}

TEST(Lab, Match)
{
    const Lab::Text& en = Lab::en();
    struct Case {
        const char* received;
        // Unset when the script awaits no particular words.
        std::optional<Lab::Expect> expect;
        std::string_view want;
    };
    // Case, punctuation, spacing and full-width letters make no difference to a match. For the
    // pause sentence, stopping after the first half is "cut", while hearing just the second half
    // is "partial". Emptiness is decided first: an empty answer is "empty" even with nothing
    // expected, and so is one made up of blanks and punctuation.
    const Case cases[] = {
        {"OKAY!", en.ok, "full"},
        {"\xEF\xBD\x8F\xEF\xBD\x8B\xEF\xBD\x81\xEF\xBD\x99", en.ok, "full"}, // full-width "okay"
        {"water melon", en.marker, "full"},
        {"Tomorrow I want to walk in the park.", en.pause, "cut"},
        {"buy some groceries", en.pause, "partial"},
        {"tomorrow I want to walk in the park, and then buy some groceries", en.pause, "full"},
        {"", en.ok, "empty"},
        {"", std::nullopt, "empty"},
        {" \t ?!… ", en.ok, "empty"},
        {"hello", std::nullopt, "n/a"},
        {"hello", en.ok, "other"},
        {"好的", Lab::zh().ok, "full"},
        {"明天我想去公园散步。", Lab::zh().pause, "cut"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lab::match(c.received, c.expect), c.want) << c.received;
}

struct StateCase {
    const char* name;
    std::string file; // empty: no file
    // Fields absent from the file, or refused, appear here with their fallbacks: E1, version 0 and
    // the default delays.
    Lab::State want;
    // True when the file as a whole is unusable. A single bad field falls back without a log
    // entry.
    bool logged = false;
};

// Copied into a vector because that is what the state's delays are compared as.
const std::vector<std::int64_t> defaults(Lab::defaultDelays.begin(), Lab::defaultDelays.end());

TEST(Lab, ReadStateFallsBackFieldByField)
{
    // Fields are judged one by one: a bad scenario "e3" becomes E1 while its delays of 9 are kept.
    // The delay list stands or falls as a whole, so [10,0] gives the defaults and not [10]. Delays
    // must be whole numbers from 1 to 120; 5.0 passes as 5, but 7.5 doesn't. A list that is
    // present but empty is kept empty.
    const StateCase cases[] = {
        {"no file", "", {LabScenario::e1, 0, defaults}},
        {"all set", R"({"scenario":"E7","version":12.5,"delays":[5,120]})", {LabScenario::e7, 12.5, {5, 120}}},
        {"a whole float passes", R"({"delays":[5.0]})", {LabScenario::e1, 0, {5}}},
        {"empty list", R"({"delays":[]})", {LabScenario::e1, 0, {}}},
        {"zero refused", R"({"delays":[10,0]})", {LabScenario::e1, 0, defaults}},
        {"fraction refused", R"({"delays":[7.5]})", {LabScenario::e1, 0, defaults}},
        {"true is no number", R"({"delays":[true]})", {LabScenario::e1, 0, defaults}},
        {"above 120", R"({"delays":[121]})", {LabScenario::e1, 0, defaults}},
        {"negative", R"({"delays":[-5]})", {LabScenario::e1, 0, defaults}},
        {"not a list", R"({"delays":"8"})", {LabScenario::e1, 0, defaults}},
        {"lower-case scenario", R"({"scenario":"e3","delays":[9]})", {LabScenario::e1, 0, {9}}},
        {"scenario not a string", R"({"scenario":3,"version":4})", {LabScenario::e1, 4, defaults}},
        {"version true", R"({"scenario":"E2","version":true})", {LabScenario::e2, 0, defaults}},
        {"version text", R"({"version":"7"})", {LabScenario::e1, 0, defaults}},
        {"not JSON", "{\"scenario\":\"E7\"", {LabScenario::e1, 0, defaults}, true},
        {"not an object", R"(["E7"])", {LabScenario::e1, 0, defaults}, true},
        {"larger than 1 MiB", R"({"scenario":"E7","pad":")" + std::string(1 << 20, 'x') + "\"}",
         {LabScenario::e1, 0, defaults}, true},
        {"nested past any stack", R"({"scenario":"E7","x":)" + test::deeplyNested((1 << 20) - 100) + "}",
         {LabScenario::e1, 0, defaults}, true},
    };
    for (const StateCase& c : cases) {
        // A new directory per case, so that the case without a file can't find one left by
        // another.
        test::TempDir dir;
        const auto file = dir / "lab.json";
        if (!c.file.empty())
            FileUtil::writePrivateFile(file, c.file);
        std::vector<LogEvent> events;
        const Lab::State got = Lab::readState(file, [&](LogEvent e) { events.push_back(std::move(e)); });
        EXPECT_EQ(got, c.want) << c.name;
        // One entry at most, even though an unusable file makes all three fields fall back.
        EXPECT_EQ(events.size(), c.logged ? 1u : 0u) << c.name;
        if (!events.empty())
            EXPECT_EQ(events[0].at("event"), LogField("lab-state")) << c.name;
    }
}

TEST(Lab, UnreadableStateIsNoState)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir / "lab.json"); // opens, but cannot be read
    std::vector<LogEvent> events;
    EXPECT_EQ(Lab::readState(dir / "lab.json", [&](LogEvent e) { events.push_back(std::move(e)); }),
              (Lab::State{LabScenario::e1, 0, defaults}));
    // Unlike a missing file, which is silent, one that exists but can't be read is reported once.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("error"), LogField("cannot read lab.json"));
}

TEST(Lab, WrittenStateReadsBack)
{
    test::TempDir dir;
    const auto file = dir / "lab.json";
    // The half millisecond checks that the version is kept as a floating-point number. The absent
    // delays come back as the defaults.
    Lab::writeState(file, LabScenario::e1b, std::nullopt, 1700000000123.5);
    EXPECT_EQ(Lab::readState(file), (Lab::State{LabScenario::e1b, 1700000000123.5, defaults}));
    // Read and write for the owner, nothing for others.
    EXPECT_EQ(FileUtil::mode(file), 0600u);

    // Writes over the first file; nothing of the earlier scenario or version may remain.
    Lab::writeState(file, LabScenario::e7, std::vector<std::int64_t>{3, 4}, 2);
    EXPECT_EQ(Lab::readState(file), (Lab::State{LabScenario::e7, 2, {3, 4}}));
    // Pins the exact bytes: keys in alphabetical order, two spaces of indent, a final newline, and
    // a whole version still written with its decimal point.
    EXPECT_EQ(*FileUtil::readIfExists(file), "{\n  \"delays\": [\n    3,\n    4\n  ],\n  \"scenario\": \"E7\",\n  "
                                             "\"version\": 2.0\n}\n");
}

} // namespace
} // namespace velmora
