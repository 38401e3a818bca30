/*
 * Compares the writer's whole output with literal JSON for single strings, for flat objects and
 * for the loop reply, so a change in escaping, spacing or member order shows as a failure. The
 * object and loop tests build on the string rules: their keys and values contain quotes, newlines
 * and tabs too.
 */
#include "gateway/js_out.hpp"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/conversation/loop_response.hpp"

namespace velmora {
namespace {

TEST(JSOut, StringEscapesOnlyWhatJsonNeeds)
{
    // The NUL case passes its length, since a string made from the bare literal would stop at the
    // NUL and repeat the empty case.
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"tab\tline\nquote\"", R"("tab\tline\nquote\"")"},
        {"back\\slash \b\f\r", R"("back\\slash \b\f\r")"},
        {"\x0b\x1b\x1f", R"("\u000b\u001b\u001f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"a/b \x7f \u2028\u2029", "\"a/b \x7f \u2028\u2029\""},
        {"\U0001F600 Привет 你好", "\"\U0001F600 Привет 你好\""},
        {"bad \xFF", "\"bad \xEF\xBF\xBD\""}, // not UTF-8: U+FFFD
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JSOut::string(in), out) << in;
}

TEST(JSOut, ObjectKeepsOrderAndDuplicates)
{
    EXPECT_EQ(JSOut::object({}), "{}");
    EXPECT_EQ(JSOut::object({{"", ""}}), R"({"":""})");
    EXPECT_EQ(JSOut::object({{"error", "bad json"}, {"a\"", "x\ny"}, {"error", "again"}}),
              R"({"error":"bad json","a\"":"x\ny","error":"again"})");
}

TEST(JSOut, LoopIsTheLoopResponseBody)
{
    using R = LoopResponse;
    EXPECT_EQ(JSOut::loop({"Hello", "", R::Mode::v2, R::Next::listen, "0123456789abcdef"}),
              R"({"say":"Hello","ask":"","mode":"v2","next":"listen","run":"0123456789abcdef"})");
    // One writer for one format: the loop reply is the object of its five members.
    const R r{"Say \"hi\"\t/", "Next?\u2028", R::Mode::v1, R::Next::end, ""};
    EXPECT_EQ(JSOut::loop(r),
              JSOut::object({{"say", r.say}, {"ask", r.ask}, {"mode", "v1"}, {"next", "end"}, {"run", ""}}));
}

} // namespace
} // namespace velmora
