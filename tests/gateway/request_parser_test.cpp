/*
 * Feeds raw HTTP bytes to the request parser in pieces of a chosen size and checks the steps it
 * reports, the head, the body and the failure status. A helper plays the part of a connection: it
 * offers unconsumed bytes again, empties the body after each feed and stops at a failure. The
 * tests then cover splits, chunked and pipelined messages, connection fields, trailers and the
 * size limits.
 */
#include "gateway/request_parser.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora;
using Step = RequestParser::Step;

namespace {

// Feeds `bytes` in pieces of `piece` bytes and collects the steps seen, the last head (as the parser
// holds it once its message has ended) and the body.
struct Parsed {
    std::vector<Step> steps;
    RequestParser::Head head;
    std::string body;
    int status = 0;
};

// Drives one parser over the whole input. The bytes between pos and fed have been offered but not
// consumed; a new piece is added only when that gap is empty, so a second request in the same
// piece is read by later feeds.
Parsed parseAll(const std::string& bytes, std::size_t piece = std::string::npos)
{
    RequestParser parser;
    Parsed run;
    std::size_t pos = 0;
    std::size_t fed = 0; // end of what has been handed to the parser so far
    while (true) {
        if (pos == fed) {
            if (fed == bytes.size())
                break;
            // Limiting the piece to the input size first keeps the sum small for the default npos,
            // which hands over everything at once.
            fed = std::min(bytes.size(), fed + std::min(piece, bytes.size()));
        }
        const auto [step, used] = parser.feed(std::string_view(bytes).substr(pos, fed - pos));
        pos += used;
        // The body is taken before the step is looked at, so bytes that arrive together with an
        // end or a failure are not lost.
        run.body += parser.takeBody();
        if (step == Step::more)
            continue;
        run.steps.push_back(step);
        // The head is copied again at the end, so a trailer that changed it would show up in the
        // result.
        if (step == Step::head || step == Step::end)
            run.head = parser.head();
        if (step == Step::failed) {
            run.status = parser.failureStatus();
            break;
        }
    }
    // A message without a body ends at its head; the parser says so at the next feed.
    if (!run.steps.empty() && run.steps.back() == Step::head) {
        const auto [step, used] = parser.feed("");
        if (step != Step::more)
            run.steps.push_back(step);
        run.head = parser.head();
    }
    return run;
}

} // namespace

TEST(RequestParser, ReadsTheHeadAndTheBodyWhateverTheSplit)
{
    // The token appears twice, in different letter case and with spaces around the first value.
    // The expected "first" shows that names match in either case, the value is trimmed and the
    // first field wins.
    const std::string request = "POST /v1/ask?x=1 HTTP/1.1\r\nHost: h\r\nX-VELMORA-TOKEN:  first \r\n"
                                "x-velmora-token: second\r\nContent-Length: 5\r\n\r\nhello";
    // One piece of everything, single bytes that cut each line ending in two, and 7 bytes that
    // fall across lines have to give the same result.
    for (const std::size_t piece : {std::string::npos, std::size_t{1}, std::size_t{7}}) {
        const Parsed run = parseAll(request, piece);
        EXPECT_EQ(run.steps, (std::vector<Step>{Step::head, Step::end})) << piece;
        EXPECT_EQ(run.head.method, "POST");
        EXPECT_EQ(run.head.target, "/v1/ask?x=1");
        EXPECT_EQ(run.head.token, "first");
        EXPECT_TRUE(run.head.keepAlive);
        EXPECT_FALSE(run.head.expectContinue);
        EXPECT_EQ(run.body, "hello");
    }
}

TEST(RequestParser, ChunkedBodiesPipelinedRequestsAndConnectionFields)
{
    // Chunks of 3 and 2 bytes join to "abcde", and the extension after the second size is ignored.
    // The mixed-case expectation still counts.
    const Parsed chunked = parseAll("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nExpect: 100-Continue\r\n\r\n"
                                 "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n", 5);
    EXPECT_EQ(chunked.body, "abcde");
    EXPECT_TRUE(chunked.head.expectContinue);
    EXPECT_EQ(chunked.steps, (std::vector<Step>{Step::head, Step::end}));

    const Parsed two = parseAll("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(two.steps, (std::vector<Step>{Step::head, Step::end, Step::head, Step::end}));
    EXPECT_EQ(two.head.target, "/b");
    EXPECT_FALSE(two.head.keepAlive);
    EXPECT_EQ(two.head.token, ""); // fields of the first request do not carry over

    // Without a Connection field HTTP/1.0 closes and HTTP/1.1 stays open; asking for an upgrade
    // also ends keep-alive.
    EXPECT_FALSE(parseAll("GET / HTTP/1.0\r\n\r\n").head.keepAlive);
    EXPECT_TRUE(parseAll("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n").head.keepAlive);
    EXPECT_FALSE(parseAll("GET / HTTP/1.1\r\nConnection: upgrade\r\nUpgrade: websocket\r\n\r\n").head.keepAlive);
}

TEST(RequestParser, TakesNoFieldFromTrailersAndNoExpectationFromHTTP10)
{
    // A trailer arrives after the request was handed on: it must not supply the token (nor anything
    // else of the head).
    const Parsed trailed = parseAll("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "3\r\nabc\r\n0\r\nX-Velmora-Token: late\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_EQ(trailed.steps, (std::vector<Step>{Step::head, Step::end}));
    EXPECT_EQ(trailed.body, "abc");
    EXPECT_EQ(trailed.head.token, "");
    EXPECT_FALSE(trailed.head.hasToken);
    EXPECT_FALSE(trailed.head.expectContinue);

    // An HTTP/1.0 client knows no interim answer: its expectation is ignored.
    EXPECT_FALSE(parseAll("POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\nx").head.expectContinue);
    EXPECT_TRUE(parseAll("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\nx").head.expectContinue);
}

TEST(RequestParser, RefusesWhatItCannotServe)
{
    const std::string big(RequestParser::maxFieldBytes, 'a');
    std::string manyFields;
    // Counting up to and including maxFields gives one field too many, while the next loop stops
    // at exactly the limit.
    for (std::size_t i = 0; i <= RequestParser::maxFields; ++i)
        manyFields += "F" + std::to_string(i) + ": v\r\n";
    std::string justEnoughFields;
    for (std::size_t i = 0; i < RequestParser::maxFields; ++i)
        justEnoughFields += "F: v\r\n";
    std::string spread; // every field small, together too many bytes
    // Nine lines of 3 + 10000 + 2 bytes make 90045 bytes in total.
    for (int i = 0; i < 9; ++i)
        spread += "F: " + std::string(10000, 'b') + "\r\n";

    struct Case {
        const char* what;
        std::string bytes;
        int status; // 0: accepted
    };
    // The limits are met to the byte. "X" plus big without one byte is exactly maxFieldBytes, and
    // "XY" is one more. For the request line, "GET" and "/" are 4 bytes, so big without 4 fits and
    // big without 3 is one over.
    const Case cases[] = {
        {"no version (HTTP/0.9)", "GET /\r\n\r\n", 505},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", 505},
        {"unknown version", "GET / HTTP/1.5\r\n\r\n", 400},
        {"space in a field name", "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
        {"space before the colon", "GET / HTTP/1.1\r\nName : x\r\n\r\n", 400},
        {"control character in a value", "GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"garbage", "HELLO\r\n\r\n", 400},
        {"field at its limit", "GET / HTTP/1.1\r\nX: " + big.substr(1) + "\r\n\r\n", 0},
        {"field one byte past", "GET / HTTP/1.1\r\nXY: " + big.substr(1) + "\r\n\r\n", 431},
        {"fields together past the limit", "GET / HTTP/1.1\r\n" + spread + "\r\n", 431},
        {"1000 fields", "GET / HTTP/1.1\r\n" + justEnoughFields + "\r\n", 0},
        {"1001 fields", "GET / HTTP/1.1\r\n" + manyFields + "\r\n", 431},
        {"request line at its limit", "GET /" + big.substr(4) + " HTTP/1.1\r\n\r\n", 0},
        {"request line past it", "GET /" + big.substr(3) + " HTTP/1.1\r\n\r\n", 414},
    };
    for (const auto& c : cases) {
        // Pieces of 4096 bytes make the long cases cross several feeds, so the limits have to hold
        // across calls.
        const Parsed run = parseAll(c.bytes, 4096);
        EXPECT_EQ(run.status, c.status) << c.what;
        if (c.status == 0)
            EXPECT_EQ(run.steps, (std::vector<Step>{Step::head, Step::end})) << c.what;
    }
}
