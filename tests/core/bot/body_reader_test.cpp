/*
 * Holds the BodyReader parsers for pages, send results and sessions to the outcome of a second
 * route, which parses the same text into a JSON tree and converts that. allAgree runs all three
 * readers beside byTree on one text, so a body meant for one record also tests the other two. The
 * texts come from a hand-written list, from random edits of valid bodies and from randomly built
 * documents. One test pins exact field values instead, so that a mistake shared by both routes can
 * still show.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bot/body_reader.hpp"
#include "core/store/json_text.hpp"

using namespace velmora;

namespace {

// What the general reader and the from_json readers make of the text; nothing where either fails.
template <class T>
std::optional<T> byTree(std::string_view text)
{
    try {
        const auto value = JsonText::parse(text);
        // nlohmann can report a syntax error as a discarded value instead of an exception, so this
        // has to be tested before the conversion.
        if (value.is_discarded())
            return std::nullopt;
        return value.get<T>();
    } catch (const std::exception&) {
        // An exception from the parse or from get gives the same empty result as a discarded
        // value: what counts is whether a text is refused, not how.
        return std::nullopt;
    }
}

// Makes a failing text readable in the test log: bytes outside 0x20 to 0x7E become \xNN, so a NUL
// prints as \x00. Backslashes are left alone, so an escape already in the text looks the same as
// one added here.
std::string printable(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // Where char is signed, the byte 0xC3 is negative and would reach %02X with its sign
        // extended; the cast keeps the value within 0 to 255.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    // The cap applies after escaping, so a cut can fall inside an escape, and a run of NUL bytes
    // is cut after the first 100.
    return out.size() > 400 ? out.substr(0, 400) + "..." : out;
}

// Every reader against its tree-based counterpart on one text; true when all agree.
bool allAgree(std::string_view text)
{
    // Both sides are optionals: two empty ones are equal, an empty one and a record are not. A
    // reader that accepts what the tree refuses therefore fails just like one that reads a wrong
    // field.
    const bool page = BodyReader::page(text) == byTree<HistoryPage>(text);
    const bool send = BodyReader::sendResult(text) == byTree<SendResult>(text);
    const bool session = BodyReader::session(text) == byTree<NamedSession>(text);
    // EXPECT rather than ASSERT: an ASSERT cannot be used in a function that returns a value, and
    // this way one text can report all three readers.
    EXPECT_TRUE(page) << "page: " << printable(text);
    EXPECT_TRUE(send) << "send result: " << printable(text);
    EXPECT_TRUE(session) << "session: " << printable(text);
    return page && send && session;
}

// Sequence numbers come both as strings and as numbers: here seq is text and updatedSeq a number,
// while entryB has a numeric seq and no updatedSeq.
const std::string entryA = R"({"seq":"5","updatedSeq":6,"kind":"message","role":"user","text":"hi [vl:ab]","createdAtMs":1712345678901})";
const std::string entryB = R"({"seq":7,"kind":"send-message","role":"assistant","text":"Moon \u00e9\ud83c\udf19 \"far\"\n","createdAtMs":1.5e3})";

// The caller joins the entries with commas and gives rest without a leading comma, since this
// function adds the one between them.
std::string pageOf(const std::string& entries, const std::string& rest = R"("latestUpdatedSeq":"7","turn":{"idle":true,"inFlight":false,"queued":0})")
{
    return R"({"entries":[)" + entries + "]," + rest + "}";
}

} // namespace

// Expected values are written out here rather than taken from byTree, which makes this the check
// on what the fields should hold and not only on agreement.
TEST(BodyReader, ReadsWhatTheTreeReads)
{
    const auto page = BodyReader::page(pageOf(entryA + "," + entryB));
    ASSERT_TRUE(page);
    // Must stop the test on a mismatch, because the next lines index both entries.
    ASSERT_EQ(page->entries.size(), 2u);
    EXPECT_EQ(page->entries[0], (Entry { "5", "6", "message", "user", "hi [vl:ab]", 1712345678901.0 }));
    EXPECT_EQ(page->entries[1], (Entry { "7", std::nullopt, "send-message", "assistant", "Moon \xC3\xA9\xF0\x9F\x8C\x99 \"far\"\n", 1500.0 }));
    EXPECT_EQ(page->latestUpdatedSeq, "7");
    EXPECT_EQ(page->turn, Turn::idleNow);
    EXPECT_EQ(BodyReader::sendResult(R"({"delivery":"duplicate"})"), (SendResult { "duplicate" }));
    // The numeric id 12 becomes text, the missing creation time stays empty and "-1" is kept as it
    // came.
    EXPECT_EQ(BodyReader::session(R"({"id":12,"name":"Work","latestUpdatedSeq":"-1"})"),
              (NamedSession { "12", "Work", std::nullopt, "-1" }));
}

// Pages and odd texts on which both readers must give the same record or both fail.
TEST(BodyReader, AgreesWithTheTreeOnOddAndMalformedBodies)
{
    // 255 arrays inside the enclosing object make 256 levels, one fewer than with the next string,
    // so the pair straddles a nesting limit of 256.
    const std::string deep256 = std::string(255, '[') + std::string(255, ']');
    const std::string deep257 = std::string(256, '[') + std::string(256, ']');
    // Hex escapes such as \xC3 stand in ordinary literals between the raw ones, since a raw
    // literal would keep the backslash as text. Texts with a NUL inside need an explicit length,
    // or the constructor would stop at it: the plain object is 24 bytes long, so 25 takes in the
    // one NUL after it.
    const std::vector<std::string> cases = {
        // shapes and types
        "", " ", "null", "[]", "{}", "\"x\"", "7", "[1]",
        R"({"latestUpdatedSeq":"1"})",
        R"({"latestUpdatedSeq":null})",
        R"({"latestUpdatedSeq":true})",
        R"({"latestUpdatedSeq":[]})",
        R"({"entries":null,"latestUpdatedSeq":"1"})",
        R"({"entries":{},"latestUpdatedSeq":"1"})",
        R"({"entries":"x","latestUpdatedSeq":"1"})",
        R"({"entries":[null],"latestUpdatedSeq":"1"})",
        R"({"entries":[[]],"latestUpdatedSeq":"1"})",
        R"({"entries":[{}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1"}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":null}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":1}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"k","updatedSeq":null}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"k","updatedSeq":{}}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"k","role":null,"text":5,"createdAtMs":"3"}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"k","role":["user"],"text":{"a":1},"createdAtMs":null}],"latestUpdatedSeq":"1"})",
        R"({"latestUpdatedSeq":"1","turn":null})",
        R"({"latestUpdatedSeq":"1","turn":"busy"})",
        R"({"latestUpdatedSeq":"1","turn":[true]})",
        R"({"latestUpdatedSeq":"1","turn":{}})",
        R"({"latestUpdatedSeq":"1","turn":{"idle":null,"inFlight":[1],"queued":{"n":1}}})",
        R"({"latestUpdatedSeq":"1","turn":{"idle":"yes","inFlight":1e2,"queued":-0}})",
        R"({"delivery":null})", R"({"delivery":1})", R"({"delivery":["x"]})", R"({"delivery":"accepted_temporal"})",
        R"({"id":null,"name":null,"createdAtMs":null,"latestUpdatedSeq":null})",
        R"({"id":true,"name":1,"createdAtMs":"1","latestUpdatedSeq":1.5})",
        R"({"id":-9223372036854775808,"createdAtMs":-0.0,"latestUpdatedSeq":18446744073709551615})",
        // numbers: integers, floats, huge and tiny ones
        R"({"latestUpdatedSeq":0})", R"({"latestUpdatedSeq":-0})", R"({"latestUpdatedSeq":-0.0})",
        R"({"latestUpdatedSeq":1.0})", R"({"latestUpdatedSeq":1.5})", R"({"latestUpdatedSeq":1e3})",
        R"({"latestUpdatedSeq":1E+3})", R"({"latestUpdatedSeq":1e-3})", R"({"latestUpdatedSeq":12.0e-1})",
        R"({"latestUpdatedSeq":9e15})", R"({"latestUpdatedSeq":8999999999999999})", R"({"latestUpdatedSeq":8999999999999999.0})",
        R"({"latestUpdatedSeq":9223372036854775807})", R"({"latestUpdatedSeq":9223372036854775808})",
        R"({"latestUpdatedSeq":-9223372036854775808})", R"({"latestUpdatedSeq":-9223372036854775809})",
        R"({"latestUpdatedSeq":18446744073709551615})", R"({"latestUpdatedSeq":18446744073709551616})",
        R"({"latestUpdatedSeq":"1","turn":{"queued":18446744073709551616}})",
        R"({"latestUpdatedSeq":"1","turn":{"queued":-18446744073709551617}})",
        R"({"latestUpdatedSeq":"1","x":1e308})", R"({"latestUpdatedSeq":"1","x":1e309})",
        R"({"latestUpdatedSeq":"1","x":-1e400})", R"({"latestUpdatedSeq":"1","x":1e-400})",
        R"({"latestUpdatedSeq":"1","x":4.9e-324})", R"({"latestUpdatedSeq":"1","x":1)" + std::string(400, '0') + "}",
        R"({"latestUpdatedSeq":"1","turn":{"queued":1)" + std::string(30, '0') + "}}",
        R"({"latestUpdatedSeq":01})", R"({"latestUpdatedSeq":+1})", R"({"latestUpdatedSeq":1.})",
        R"({"latestUpdatedSeq":.5})", R"({"latestUpdatedSeq":1e})", R"({"latestUpdatedSeq":1e+})",
        R"({"latestUpdatedSeq":-})", R"({"latestUpdatedSeq":--1})", R"({"latestUpdatedSeq":0x10})",
        R"({"latestUpdatedSeq":NaN})", R"({"latestUpdatedSeq":Infinity})", R"({"latestUpdatedSeq":1_000})",
        // strings: escapes, surrogates, UTF-8
        R"({"latestUpdatedSeq":"\u0031"})", R"({"latestUpdatedSeq":"\/\b\f\n\r\t\\\""})",
        R"({"latestUpdatedSeq":"\u0000"})", R"({"latestUpdatedSeq":"\ud83c\udf19"})",
        R"({"latestUpdatedSeq":"\uD83C\uDF19"})", R"({"latestUpdatedSeq":"\ud83c"})",
        R"({"latestUpdatedSeq":"\ud83cx"})", R"({"latestUpdatedSeq":"\ud83c\u0041"})",
        R"({"latestUpdatedSeq":"\udf19"})", R"({"latestUpdatedSeq":"\u12"})", R"({"latestUpdatedSeq":"\u12g4"})",
        R"({"latestUpdatedSeq":"\x41"})", R"({"latestUpdatedSeq":"\a"})", R"({"latestUpdatedSeq":"\'"})",
        R"({"latestUpdatedSeq":"a)" "\t" R"("})", R"({"latestUpdatedSeq":"a)" "\x7F" R"("})",
        std::string(R"({"latestUpdatedSeq":"a)") + '\0' + R"("})",
        R"({"latestUpdatedSeq":"caf)" "\xC3\xA9" R"("})", R"({"latestUpdatedSeq":")" "\xC3" R"("})",
        R"({"latestUpdatedSeq":")" "\xC0\xAF" R"("})", R"({"latestUpdatedSeq":")" "\xE0\x80\xAF" R"("})",
        R"({"latestUpdatedSeq":")" "\xED\xA0\x80" R"("})", R"({"latestUpdatedSeq":")" "\xF4\x90\x80\x80" R"("})",
        R"({"latestUpdatedSeq":")" "\xF0\x9F\x8C\x99" R"("})", R"({"latestUpdatedSeq":")" "\xF0\x9F\x8C" R"("})",
        R"({"latestUpdatedSeq":")" "\xFF" R"("})", R"({"latestUpdatedSeq":")" "\x80" R"("})",
        R"({"latestUpdatedSeq":"1")" "\xC3\xA9" "}", "{\"latestUpdatedSeq\":\"1\"", R"({"latestUpdatedSeq":"1)",
        // keys: duplicates, escapes, near misses
        R"({"latestUpdatedSeq":"1","latestUpdatedSeq":"2"})",
        R"({"latestUpdatedSeq":"1","latestUpdatedSeq":null})",
        R"({"latestUpdatedSeq":null,"latestUpdatedSeq":"3"})",
        R"({"latestUpdatedSeq":[],"latestUpdatedSeq":"3"})",
        R"({"entries":"x","entries":[],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"a"}],"entries":[{"seq":"2","kind":"b"}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"a","kind":"b","seq":"3","text":"x","text":null}],"latestUpdatedSeq":"1"})",
        R"({"entries":[{"seq":"1","kind":"a"}],"entries":null,"latestUpdatedSeq":"1"})",
        R"({"latestUpdatedSeq":"1","turn":{"idle":true},"turn":"busy"})",
        R"({"latestUpdatedSeq":"1","turn":{"idle":true,"idle":false}})",
        R"({"delivery":1,"delivery":"duplicate"})", R"({"delivery":"duplicate","delivery":1})",
        R"({"id":"1","id":null})", R"({"id":"1","id":[]})", R"({"name":"a","name":3})",
        R"({"latestUpdated\u0053eq":"9"})", R"({"latestUpdatedSeq\u0000":"9"})", R"({"LatestUpdatedSeq":"9"})",
        R"({"entries":[{"s\u0065q":"1","kind":"k"}],"latestUpdatedSeq":"1"})",
        R"({"latestUpdatedSeq ":"9"})", R"({" latestUpdatedSeq":"9"})",
        // structure: nesting, white space, garbage after the value
        R"({"latestUpdatedSeq":"1","deep":)" + deep256 + "}",
        R"({"latestUpdatedSeq":"1","deep":)" + deep257 + "}",
        R"({"latestUpdatedSeq":"1","deep":)" + deep257.substr(0, 256) + "}",
        R"({"latestUpdatedSeq":"1","deep":")" + deep257 + "\"}",
        " \t\r\n{ \"latestUpdatedSeq\" : \"1\" , \"entries\" : [ ] } \n",
        "\f{\"latestUpdatedSeq\":\"1\"}", "{\"latestUpdatedSeq\":\"1\"}\v",
        "\xEF\xBB\xBF{\"latestUpdatedSeq\":\"1\"}", "\xEF\xBB{\"latestUpdatedSeq\":\"1\"}",
        " \xEF\xBB\xBF{\"latestUpdatedSeq\":\"1\"}", "\xEF\xBB\xBF",
        R"({"latestUpdatedSeq":"1"}x)", R"({"latestUpdatedSeq":"1"}{})", R"({"latestUpdatedSeq":"1"},)",
        R"({"latestUpdatedSeq":"1",})", R"({,"latestUpdatedSeq":"1"})", R"({"latestUpdatedSeq":"1"]})",
        R"({"entries":[,],"latestUpdatedSeq":"1"})", R"({"entries":[{"seq":"1","kind":"k"},],"latestUpdatedSeq":"1"})",
        R"({"latestUpdatedSeq" "1"})", R"({"latestUpdatedSeq":"1" "x":1})", R"({latestUpdatedSeq:"1"})",
        R"({'latestUpdatedSeq':'1'})", R"({"latestUpdatedSeq":"1"} // note)", R"(/* c */{"latestUpdatedSeq":"1"})",
        R"({"latestUpdatedSeq":tru})", R"({"latestUpdatedSeq":"1","t":truex})", R"({"latestUpdatedSeq":"1","n":nul})",
        std::string("{\"latestUpdatedSeq\":\"1\"}\0", 25), std::string("{\"latestUpdatedSeq\":\"1\"} \0garbage", 33),
        std::string("{\"latestUpdatedSeq\":\"1\"}\0") + deep257, std::string("\0{\"latestUpdatedSeq\":\"1\"}", 25),
        std::string("{\"latestUpdatedSeq\":\"1\"\0}", 25),
    };
    // The result can be dropped because allAgree records its own failures, and the loop goes on to
    // the remaining texts after one.
    for (const auto& text : cases)
        allAgree(text);
}

// Random edits of real pages and random documents of the fields the readers know: every one is
// read alike by both.
TEST(BodyReader, AgreesWithTheTreeOnGeneratedBodies)
{
    // The fixed seed lets a failure be repeated by running the same build again. Adding or
    // removing a pick call shifts all the texts that follow it.
    std::mt19937 random(44);
    // Returns an index from 0 to n - 1; n must not be 0, as the remainder would then be undefined.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    // Between them the seeds cover all three records, so an edit usually lands close to a body
    // that at least one reader accepts.
    const std::vector<std::string> seeds = {
        pageOf(entryA + "," + entryB),
        pageOf(entryA, R"("latestUpdatedSeq":-1,"turn":{"idle":false,"inFlight":{"id":"x"},"queued":2})"),
        R"({"delivery":"accepted_temporal"})",
        R"({"id":"s1","name":"Work","createdAtMs":1.7e12,"latestUpdatedSeq":"0"})",
    };
    // Mixes JSON punctuation, letters found in literals and escapes, and single bytes of UTF-8
    // sequences, which mostly give invalid text when inserted alone. The NUL is appended as a char
    // because a C string would end there.
    const std::string alphabet = std::string("{}[]:,\"\\/ u0123456789eE+-.tfnrlsaDdCcFf\t\n") + '\0' + "\x7F\xC3\xA9\xED\xA0\xF0\x9F\xEF\xBB\xBF\x80\xFF";
    // Counts texts, not readers, and is shared by both loops: ten in the first loop skip the
    // second, which keeps the log short when a reader is badly off.
    int disagreements = 0;
    for (int round = 0; round < 20000 && disagreements < 10; ++round) {
        std::string text = seeds[pick(seeds.size())];
        const std::size_t edits = 1 + pick(3);
        // An edit can erase the whole text, and pick(0) must not be reached, hence the test before
        // each edit.
        for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
            // Drawn again for each edit, since the previous one may have changed the length.
            const std::size_t at = pick(text.size());
            const char c = alphabet[pick(alphabet.size())];
            switch (pick(4)) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            case 2:
                // erase stops at the end of the text, so near the end fewer bytes go than were
                // drawn.
                text.erase(at, 1 + pick(4));
                break;
            default: // a piece of the text repeated elsewhere: duplicate keys, values, brackets
                // substr makes a copy first, so the text can be inserted into itself; it also
                // shortens a piece that would run past the end.
                text.insert(at, text.substr(pick(text.size()), 1 + pick(24)));
                break;
            }
        }
        disagreements += !allAgree(text);
    }

    const std::vector<std::string> keys = { "entries", "latestUpdatedSeq", "turn", "seq", "updatedSeq", "kind", "role",
                                            "text", "createdAtMs", "idle", "inFlight", "queued", "delivery", "id",
                                            "name", "x", "s\\u0065q", "kind\\u0000" };
    // Includes integers just past the signed and unsigned 64-bit ranges, 2^63 and 2^64, and 1e999,
    // which no double can hold.
    const std::vector<std::string> scalars = { "null", "true", "false", "0", "-0", "7", "-7", "1.5", "2.0", "-0.0",
                                               "1e3", "9e15", "9223372036854775808", "18446744073709551616", "1e999",
                                               "\"5\"", "\"message\"", "\"send-message\"", "\"user\"", "\"\\ud83c\\udf19\"",
                                               "\"\\u00e9\"", "\"\"" };
    // A std::function, because the lambda has to call itself by name.
    std::function<std::string(int)> value = [&](int depth) -> std::string {
        // Of six shapes, 0 to 2 give a scalar, 3 an array, and 4 and 5 an object. Below depth 3
        // only scalars are left, which ends the recursion: a call with depth 1 nests at most three
        // containers.
        const std::size_t shape = depth > 3 ? 0 : pick(6);
        if (shape <= 2)
            return scalars[pick(scalars.size())];
        const std::size_t n = pick(4);
        std::string out = shape == 3 ? "[" : "{";
        for (std::size_t i = 0; i < n; ++i) {
            if (i)
                out += ",";
            // Keys are drawn independently, so one object can hold the same key twice.
            if (shape != 3)
                out += "\"" + keys[pick(keys.size())] + "\":";
            out += value(depth + 1);
        }
        return out + (shape == 3 ? "]" : "}");
    };
    for (int round = 0; round < 20000 && disagreements < 10; ++round) {
        std::string text = "{";
        const std::size_t n = 1 + pick(6);
        for (std::size_t i = 0; i < n; ++i) {
            if (i)
                text += ",";
            // Up to six members share three names, so from four on a duplicate is certain, and the
            // readers must settle repeated keys alike.
            const std::string key = keys[pick(3)];
            text += "\"" + key + "\":";
            // Three times in four entries gets a list of objects, so that many documents get as
            // far as the entry fields; otherwise it gets an arbitrary value, often of the wrong
            // type.
            if (key == "entries" && pick(4) != 0) {
                text += "[";
                const std::size_t m = pick(4);
                for (std::size_t j = 0; j < m; ++j) {
                    text += j ? ",{" : "{";
                    // Up to seven fields from six names, again with repeats. Their values start at
                    // depth 3, so a field holds at most one container of scalars.
                    const std::size_t fields = pick(8);
                    for (std::size_t f = 0; f < fields; ++f)
                        text += (f ? ",\"" : "\"") + keys[3 + pick(6)] + "\":" + value(3);
                    text += "}";
                }
                text += "]";
            } else {
                text += value(1);
            }
        }
        disagreements += !allAgree(text + "}");
    }
    // Also fails the test by itself, though each disagreement has already been reported with its
    // text.
    EXPECT_EQ(disagreements, 0);
}
