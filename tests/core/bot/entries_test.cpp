/*
 * Checks how JSON from the bot API is decoded: which odd fields fall back to a default and which
 * make the whole decode throw. Each test parses literal text and calls get<T>(), which leads to
 * the conversion defined for that type. Sequence numbers and session ids may arrive as strings or
 * whole numbers and come out as strings, in the manner the LooseString test sets out. The tests
 * then show how strict each type is about them: a history page fails as a whole, while a session
 * drops just the bad field.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/bot/bdk_client.hpp"
#include "core/bot/entries.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

// Turns a refusal into nullopt so that the table can state it as an expected value, and checks the
// message on the way. Other exceptions, such as a parse error in the test's own text, are let
// through and fail the test.
std::optional<std::string> looseOf(const char* jsonText)
{
    try {
        return json::parse(jsonText).get<LooseString>().value;
    } catch (const DecodeError& e) {
        EXPECT_STREQ(e.what(), "expected a string or an integer");
        return std::nullopt;
    }
}

} // namespace

TEST(LooseString, ReadsStringsAndWholeNumbersOnly)
{
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    // Strings pass unchanged, so "007" keeps its zeros, while numbers are written out anew: 42.0
    // gives "42" and -0.0 loses its sign. Numbers with a fraction or exponent are held as doubles,
    // and for them the limit is lower than for integers: 8999999999999998.0 is accepted and 9e15
    // is not. Both lie below 2^53 = 9007199254740992, up to which a double holds every whole
    // number exactly.
    const Case cases[] = {
        { R"("-1")", "-1" },
        { R"("007")", "007" },
        { "42", "42" },
        { "-1", "-1" },
        { "42.0", "42" },
        { "-0.0", "0" },
        { "9223372036854775807", "9223372036854775807" },
        { "8999999999999998.0", "8999999999999998" },
        { "9223372036854775808", std::nullopt }, // fits no signed 64-bit integer
        { "9e15", std::nullopt },
        { "42.5", std::nullopt },
        { "true", std::nullopt },
        { "null", std::nullopt },
        { "[1]", std::nullopt },
        { "{}", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(looseOf(c.in), c.out) << c.in;
}

TEST(JSONValue, ReadsAnyValueAndWritesOtherAsNull)
{
    EXPECT_EQ(json::parse("null").get<JSONValue>(), JSONValue { JSONValue::Null {} });
    EXPECT_EQ(json::parse("true").get<JSONValue>(), JSONValue { true });
    // Numbers are held as doubles, so the integer 3 equals 3.0 here.
    EXPECT_EQ(json::parse("3").get<JSONValue>(), JSONValue { 3.0 });
    EXPECT_EQ(json::parse(R"("x")").get<JSONValue>(), JSONValue { std::string("x") });
    EXPECT_EQ(json::parse("[1]").get<JSONValue>(), JSONValue { JSONValue::Other {} });
    // Other records that an array was there but not what it held, so null is written in its place.
    EXPECT_EQ(json(JSONValue { JSONValue::Other {} }), json(nullptr));
    EXPECT_EQ(json(Turn::idleNow), json::parse(R"({"idle":true,"inFlight":false,"queued":0})"));
}

TEST(HistoryPage, DecodesEntriesWithTheirFallbacks)
{
    const auto page = json::parse(R"({
        "entries": [
            {"seq": 42, "kind": "message", "role": "user", "text": "hi", "createdAtMs": 1.5, "extra": 1},
            {"seq": "7", "updatedSeq": 9.0, "kind": "send-message", "role": 7, "text": null, "createdAtMs": "x"}
        ],
        "latestUpdatedSeq": 9,
        "turn": {"idle": [1], "inFlight": null, "queued": 2}
    })").get<HistoryPage>();
    ASSERT_EQ(page.entries.size(), 2u);
    // The integer 42 becomes a string, the unknown key is ignored and the absent updatedSeq stays
    // empty. In the second entry a role, text or time of the wrong type is dropped without harm to
    // the entry.
    EXPECT_EQ(page.entries[0], (Entry { "42", std::nullopt, "message", "user", "hi", 1.5 }));
    EXPECT_EQ(page.entries[1], (Entry { "7", "9", "send-message", std::nullopt, std::nullopt, std::nullopt }));
    EXPECT_EQ(page.latestUpdatedSeq, "9");
    // Inside a turn, an array is kept as Other, but null counts as absent and not as
    // JSONValue::Null.
    EXPECT_EQ(page.turn, (Turn { JSONValue { JSONValue::Other {} }, std::nullopt, JSONValue { 2.0 } }));

    // A page without entries is an empty page, and a turn that is not an object is treated as
    // missing. The cursor is the one field this page needs.
    const auto bare = json::parse(R"({"latestUpdatedSeq": "-1", "turn": "busy"})").get<HistoryPage>();
    EXPECT_TRUE(bare.entries.empty());
    EXPECT_FALSE(bare.turn.has_value());
}

TEST(HistoryPage, OneBadEntryOrMissingCursorFailsThePage)
{
    // The page needs its cursor, and each entry needs seq and kind. updatedSeq may be absent, as
    // in the test above, but a value of the wrong type is refused and not dropped like a bad role.
    const char* bad[] = {
        R"([])",
        R"({"entries": []})",
        R"({"entries": [], "latestUpdatedSeq": null})",
        R"({"entries": "x", "latestUpdatedSeq": "1"})",
        R"({"entries": [{"kind": "message"}], "latestUpdatedSeq": "1"})",
        R"({"entries": [{"seq": null, "kind": "message"}], "latestUpdatedSeq": "1"})",
        R"({"entries": [{"seq": 42.5, "kind": "message"}], "latestUpdatedSeq": "1"})",
        R"({"entries": [{"seq": true, "kind": "message"}], "latestUpdatedSeq": "1"})",
        R"({"entries": [{"seq": "1"}], "latestUpdatedSeq": "1"})",
        R"({"entries": [{"seq": "1", "kind": 3}], "latestUpdatedSeq": "1"})",
        R"({"entries": [{"seq": "1", "kind": "message", "updatedSeq": false}], "latestUpdatedSeq": "1"})",
        R"({"entries": [7], "latestUpdatedSeq": "1"})",
    };
    for (const char* text : bad)
        EXPECT_ANY_THROW(json::parse(text).get<HistoryPage>()) << text;
}

TEST(NamedSession, EachFieldFallsBackOnItsOwn)
{
    auto read = [](const char* text) { return json::parse(text).get<NamedSession>(); };
    EXPECT_EQ(read(R"({"id": 123})").id, "123");
    EXPECT_EQ(read(R"({"id": null})").id, "");
    // Both values would fail a history page. Here each falls back by itself, which leaves a
    // session equal to a default one.
    EXPECT_EQ(read(R"({"id": [1], "latestUpdatedSeq": 4.5})"), NamedSession {});
    EXPECT_EQ(read(R"({"name": 5})").name, std::nullopt);
    EXPECT_EQ(read(R"({"id": "9", "name": "n", "createdAtMs": 2, "latestUpdatedSeq": -1, "x": 0})"),
              (NamedSession { "9", "n", 2.0, "-1" }));
    EXPECT_THROW(read("[]"), DecodeError);
}

TEST(SendResult, DeliveryMustBeAStringWhenPresent)
{
    auto read = [](const char* text) { return json::parse(text).get<SendResult>(); };
    EXPECT_EQ(read("{}").delivery, std::nullopt);
    // Null and an absent key mean the same. A value of another type throws instead of being
    // dropped.
    EXPECT_EQ(read(R"({"delivery": null})").delivery, std::nullopt);
    EXPECT_EQ(read(R"({"delivery": "duplicate"})").delivery, "duplicate");
    EXPECT_THROW(read(R"({"delivery": 1})"), DecodeError);
    EXPECT_THROW(read(R"("accepted")"), DecodeError);
}
