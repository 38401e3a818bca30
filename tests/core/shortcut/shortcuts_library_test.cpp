/*
 * Checks how the tool's list of shortcut names is split into lines, searched for a name and
 * scanned for numbered copies, first on plain strings and then by running a fake tool. The last
 * test goes through the whole path: start the tool, repair its bytes, split its output.
 */
#include "core/shortcut/shortcuts_library.hpp"

#include <gtest/gtest.h>

#include "fake_shortcuts.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

using Names = std::vector<std::string>;

TEST(ShortcutsLibrary, ParseKeepsNonBlankLinesAsWritten)
{
    // Besides LF, CRLF and a lone CR, the line ends are vertical tab, form feed, U+0085, U+2028
    // and U+2029. A line holding just U+3000, the ideographic space, is blank and dropped, while
    // spaces around a name are kept.
    const struct {
        std::string_view text;
        Names names;
    } cases[] = {
        {"", {}},
        {"\n\n \t\n\xE3\x80\x80\n", {}},
        {"Ask\n\nTimer\n", {"Ask", "Timer"}},
        {"  Ask  \n\tTimer", {"  Ask  ", "\tTimer"}},
        {"Ask\r\nTimer\rNotes\r\n", {"Ask", "Timer", "Notes"}},
        {"a\x0B" "b\x0C" "c\xC2\x85" "d\xE2\x80\xA8" "e\xE2\x80\xA9" "f", {"a", "b", "c", "d", "e", "f"}},
        {"Caf\xC3\xA9 \xF0\x9F\x98\x80\n", {"Caf\xC3\xA9 \xF0\x9F\x98\x80"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutsLibrary::parse(c.text), c.names) << testing::PrintToString(std::string(c.text));
}

TEST(ShortcutsLibrary, HasComparesComposedForms)
{
    // The same word spelt as e plus the combining accent U+0301, and with the single character
    // U+00E9. The two match each other, but case still counts.
    const Names decomposed{"Cafe\xCC\x81"};
    const Names composed{"Caf\xC3\xA9"};
    EXPECT_TRUE(ShortcutsLibrary::has(decomposed, "Caf\xC3\xA9"));
    EXPECT_TRUE(ShortcutsLibrary::has(composed, "Cafe\xCC\x81"));
    EXPECT_FALSE(ShortcutsLibrary::has(composed, "cafe"));
    EXPECT_FALSE(ShortcutsLibrary::has({}, "Ask"));
}

TEST(ShortcutsLibrary, RenamedCopies)
{
    // A copy is the name, one space and ASCII digits up to the end. So "Ask  3" fails on its
    // second space, "Ask 2a" on the letter, and the Arabic-Indic digit three does not count as a
    // number.
    const Names names{"Ask 2", "Ask 10", "Ask", "Ask x", "Ask 2a", "Ask  3", "Ask \xD9\xA3", "Ask ", "Asked 2"};
    EXPECT_EQ(ShortcutsLibrary::renamedCopies(names, "Ask"), (Names{"Ask 2", "Ask 10"}));
    // Copies are found across composition forms and returned as listed.
    EXPECT_EQ(ShortcutsLibrary::renamedCopies({"Cafe\xCC\x81 2", "Caf\xC3\xA9 3"}, "Caf\xC3\xA9"),
              (Names{"Cafe\xCC\x81 2", "Caf\xC3\xA9 3"}));
}

TEST(ShortcutsLibrary, ListRunsTheTool)
{
    test::FakeShortcuts fake;
    const std::string tool = fake.tool().string();

    // The byte FF cannot occur in UTF-8; it comes back as U+FFFD and the rest of the name
    // survives.
    fake.setLibrary("Ask\n\n  Timer \nbad \xFF byte\n");
    EXPECT_EQ(test::run(ShortcutsLibrary::list(tool)), (Names{"Ask", "  Timer ", "bad \xEF\xBF\xBD byte"}));
    EXPECT_EQ(fake.calls(), "list\n");

    // Blank output is an empty library. A tool that cannot be run gives nullopt instead, so
    // callers can tell the two apart.
    fake.setLibrary("\n \n");
    EXPECT_EQ(test::run(ShortcutsLibrary::list(tool)), Names{});

    fake.setLibrary("Ask\n", 1);
    EXPECT_EQ(test::run(ShortcutsLibrary::list(tool)), std::nullopt);
    EXPECT_EQ(test::run(ShortcutsLibrary::list((fake.folder() / "missing").string())), std::nullopt);
}

} // namespace
} // namespace velmora
