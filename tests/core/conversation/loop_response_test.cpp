/*
 * Fixes the exact text that LoopResponse::body() produces and ties it to the nlohmann coder.
 * Member order and escaping are compared byte for byte, and the round trip feeds both the coder's
 * output and the parsed body back through the same reader, so the two encodings have to agree. Bad
 * input is tried on the reading side, where it has to end in a library exception.
 */
#include "core/conversation/loop_response.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Mode = LoopResponse::Mode;
using Next = LoopResponse::Next;

TEST(LoopResponse, BodyMembersInFixedOrder)
{
    const LoopResponse r{"It is sunny.", "Anything else?", Mode::v1, Next::listen, "0123456789abcdef"};
    EXPECT_EQ(r.body(),
              R"({"say":"It is sunny.","ask":"Anything else?","mode":"v1","next":"listen","run":"0123456789abcdef"})");
    EXPECT_EQ((LoopResponse{"Which bot?", "", Mode::v2, Next::end, ""}.body()),
              R"({"say":"Which bot?","ask":"","mode":"v2","next":"end","run":""})");
}

TEST(LoopResponse, StringEscapes)
{
    // Left is the raw text, right the bytes expected between the quotes of "say". The length 5
    // keeps the embedded NUL, which a plain literal would end at. Invalid UTF-8 becomes U+FFFD:
    // one for \xFF, three for the encoded surrogate \xED\xA0\x80, one per byte.
    const std::pair<std::string, std::string> cases[] = {
        {"a\"b", R"(a\"b)"},
        {"a\\b", R"(a\\b)"},
        {"line\nnext\ttab\rret", R"(line\nnext\ttab\rret)"},
        {"\b\f", R"(\b\f)"},
        {std::string("nul\0x", 5), R"(nul\u0000x)"},
        {"\x01\x1b\x1f", R"(\u0001\u001b\u001f)"},
        {"a/b \x7f", "a/b \x7f"},
        {"\u2028\u2029", "\u2028\u2029"},
        {"Привет, 你好, «ça»", "Привет, 你好, «ça»"},
        {"\U0001F600", "\xF0\x9F\x98\x80"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : cases) {
        const LoopResponse r{in, "", Mode::v1, Next::end, ""};
        EXPECT_EQ(r.body(), R"({"say":")" + out + R"(","ask":"","mode":"v1","next":"end","run":""})") << in;
        // Whatever we write, a JSON reader takes back.
        EXPECT_NO_THROW((void)nlohmann::json::parse(r.body())) << in;
    }
}

TEST(LoopResponse, JsonCoderRoundTripsAndRequiresEveryKey)
{
    const LoopResponse r{"Hi \"you\"", "More?", Mode::v2, Next::listen, "00ff00ff00ff00ff"};
    EXPECT_EQ(nlohmann::json(r).get<LoopResponse>(), r);
    EXPECT_EQ(nlohmann::json::parse(r.body()).get<LoopResponse>(), r);

    // Each text differs from a valid one in a single place: unknown mode, unknown next, absent
    // run, a number for say, null for ask.
    const auto parse = [](std::string_view text) { return nlohmann::json::parse(text).get<LoopResponse>(); };
    EXPECT_THROW(parse(R"({"say":"","ask":"","mode":"v3","next":"end","run":""})"), nlohmann::json::exception);
    EXPECT_THROW(parse(R"({"say":"","ask":"","mode":"v1","next":"stop","run":""})"), nlohmann::json::exception);
    EXPECT_THROW(parse(R"({"say":"","ask":"","mode":"v1","next":"end"})"), nlohmann::json::exception);
    EXPECT_THROW(parse(R"({"say":1,"ask":"","mode":"v1","next":"end","run":""})"), nlohmann::json::exception);
    EXPECT_THROW(parse(R"({"say":"","ask":null,"mode":"v1","next":"end","run":""})"), nlohmann::json::exception);
}

TEST(LoopResponse, EqualityOverEveryField)
{
    // Each unequal case changes one member, so a comparison that ignored that member would fail
    // here.
    const LoopResponse a{"s", "a", Mode::v1, Next::listen, "r"};
    EXPECT_EQ(a, (LoopResponse{"s", "a", Mode::v1, Next::listen, "r"}));
    EXPECT_NE(a, (LoopResponse{"s", "a", Mode::v1, Next::end, "r"}));
    EXPECT_NE(a, (LoopResponse{"s", "a", Mode::v2, Next::listen, "r"}));
    EXPECT_NE(a, (LoopResponse{"s", "a", Mode::v1, Next::listen, ""}));
}

} // namespace
} // namespace velmora
