/*
 * Checks the scan that measures how deeply JSON text nests, and the parser that rejects text
 * beyond a fixed depth.
 */
#include "core/store/json_text.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.hpp"

namespace velmora {
namespace {

std::string nested(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST(JsonText, NestingIsCountedOutsideStringsOnly)
{
    struct Case {
        std::string text;
        std::size_t limit;
        bool deeper;
    };
    // The limit is inclusive: {"a":[{"b":[]}]} opens four levels, so it exceeds 3 but not 4. An
    // escaped quote keeps a string open, while an escaped backslash lets the following quote close
    // it.
    const std::vector<Case> cases{
        {"{}", 0, true},
        {"{}", 1, false},
        {R"({"a":[{"b":[]}]})", 3, true},
        {R"({"a":[{"b":[]}]})", 4, false},
        {R"([[],[],[]])", 2, false},
        {R"(["[[[[", "{{{{"])", 1, false},
        {R"(["\"[[[", "\\", [[]]])", 2, true},
        {R"(["\\"], [[]])", 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonText::nestsDeeper(c.text, c.limit), c.deeper) << c.text << " " << c.limit;
}

TEST(JsonText, ParseRefusesTextNestedPastTheBound)
{
    // Exactly maxDepth levels still parse. Both excess depth and broken syntax show up as a
    // discarded value, not as an exception.
    EXPECT_FALSE(JsonText::parse(nested(JsonText::maxDepth)).is_discarded());
    EXPECT_TRUE(JsonText::parse(nested(JsonText::maxDepth + 1)).is_discarded());
    EXPECT_TRUE(JsonText::parse(test::deeplyNested()).is_discarded());
    EXPECT_TRUE(JsonText::parse("{").is_discarded());
    EXPECT_EQ(JsonText::parse(R"({"a":"[{"})").at("a"), "[{");
}

} // namespace
} // namespace velmora
