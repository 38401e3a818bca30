/*
 * Drives the fake bot server through the real HTTP client and curl transport, and checks that its
 * scripted answers lead decideReply() to the expected verdicts. A question is posted as an
 * envelope under a fresh request id. The fake adds its answer to the session's history, with or
 * without a tag that carries this id, and the test reads the history back and judges it. All
 * questions of a test go to one session, so entries pile up and each verdict needs the position
 * reached before its question was posted.
 */
#include "support/fake_bdk.hpp"

#include <thread>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/ask/envelope.hpp"
#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/bot/http_bdk_client.hpp"
#include "core/bot/reply_decision.hpp"
#include "core/store/lang.hpp"

using namespace velmora;
using namespace std::chrono_literals;
using test::FakeBdk;

namespace {

// The order of the members matters: the client needs the fake's URL and a transport on ctx, so
// both come before it, and the session is created last on the running fake.
class FakeBdkTest : public ::testing::Test {
protected:
    // Posts a real envelope for `question` and returns its request id.
    std::string ask(const std::string& question, bool strictEcho)
    {
        // The same id goes into the envelope, where the fake finds it for its tag, and along with
        // the message itself. The caller needs it again to judge the reply.
        const std::string requestId = Envelope::newRequestId();
        const std::string text = Envelope::build(requestId, question, ReplyLang::en, strictEcho,
                                                 StyleHint::standard(), false, std::nullopt);
        runBlocking(ctx, client.sendMessage(session, requestId, text));
        return requestId;
    }

    // The cursor "-1" lies before the first entry, so this reads the whole history.
    std::vector<Entry> history() { return runBlocking(ctx, client.getEntries(session, "-1")).entries; }

    asio::io_context ctx;
    FakeBdk fake;
    HTTPBdkClient client { "key-1", fake.baseURL(), std::make_shared<CurlTransport>(ctx), 10000 };
    std::string session = fake.createSession("Work");
};

} // namespace

TEST_F(FakeBdkTest, AnswersAfterTheDelayWithTheQuestionsTag)
{
    FakeBdk::Answer answer;
    // The checks up to the sleep must run within these 150 ms, while the answer is still missing.
    // The sleep of 200 ms then goes past it.
    answer.afterMs = 150;
    fake.setAnswer(answer);
    const std::string id = ask("What time is it in Lisbon right now please", true);
    EXPECT_EQ(decideReply(history(), "-1", id, true), Decision { Decision::Waiting {} });
    EXPECT_EQ(runBlocking(ctx, client.getEntries(session, "-1")).turn->inFlight, JSONValue { true });

    // Nothing runs ctx during the sleep. The fake was built without that loop, so its answer
    // arrives all the same.
    std::this_thread::sleep_for(200ms);
    const auto decision = decideReply(history(), "-1", id, true);
    const auto* accepted = std::get_if<Decision::Accept>(&decision.value);
    ASSERT_TRUE(accepted);
    // The fake quotes the first six of the question's nine words. The tag that proved the reply is
    // no longer part of the text.
    EXPECT_EQ(accepted->text, "You asked \"What time is it in Lisbon\". This is the fake bot's answer.");
    EXPECT_EQ(runBlocking(ctx, client.getEntries(session, "-1")).turn, Turn::idleNow);
    EXPECT_EQ(fake.posted(session).size(), 1u);
    EXPECT_TRUE(fake.waitForPosts(1, 0ms));
}

TEST_F(FakeBdkTest, ScriptedAnswersAsTheDecisionSeesThem)
{
    using Tag = FakeBdk::Answer::Tag;
    struct Case {
        const char* name;
        FakeBdk::Answer answer;
        bool strict;
        Decision expected; // userSeq and replySeq filled in below
    };
    // Where an answer has several entries, the accepted text is the last one: "two", or "42" after
    // an interim message, which raises the count from 0 to 1. The end mark shows both as "[end] "
    // in the text and as the final flag. An untagged "42" is accepted in loose mode and stays
    // unproved in strict mode.
    const Case cases[] = {
        { "split over two entries, tag on each", { .afterMs = 0, .tag = Tag::every, .parts = { "one", "two" } }, true,
          { Decision::Accept { "two", "", "", 0, false } } },
        { "split, tag only on the first", { .afterMs = 0, .tag = Tag::first, .parts = { "one", "two" } }, true,
          { Decision::Refuse { Refusal::O5, "", "" } } },
        { "the end mark", { .afterMs = 0, .endMark = true, .parts = { "Goodbye" } }, true,
          { Decision::Accept { "[end] Goodbye", "", "", 0, true } } },
        { "an interim message first", { .afterMs = 0, .parts = { "42" }, .interim = { "thinking" } }, true,
          { Decision::Accept { "42", "", "", 1, false } } },
        { "no tag, strict", { .afterMs = 0, .tag = Tag::none, .parts = { "42" } }, true,
          { Decision::Unproved { 1, "" } } },
        { "no tag, loose", { .afterMs = 0, .tag = Tag::none, .parts = { "42" } }, false,
          { Decision::Accept { "42", "", "", 0, false } } },
    };
    for (const auto& c : cases) {
        // Two positions are taken before the question is posted: base, the session's update
        // cursor, to fetch just what is new, and baseSeq, the last entry's own number, for the
        // decision.
        const std::string base = runBlocking(ctx, client.getOrCreateSession("Work")).latestUpdatedSeq.value();
        const auto before = history();
        const std::string baseSeq = before.empty() ? "-1" : before.back().seq;
        // Queued before the question is posted, since the post is what sets off the answer. With
        // no delay the reply is already there at the next read.
        fake.queueAnswer(c.answer);
        const std::string id = ask("Question", c.strict);
        auto entries = runBlocking(ctx, client.getEntries(session, base)).entries;
        ASSERT_FALSE(entries.empty()) << c.name;
        // The new entries begin with the posted question and end with the last part of the answer.
        // These numbers are known only at run time, so they are filled into the expected decision
        // here.
        const std::string userSeq = entries.front().seq;
        const std::string replySeq = entries.back().seq;
        Decision expected = c.expected;
        // The alternatives do not share the same fields: Unproved has no replySeq. With if
        // constexpr, each instance compiles just the assignments its type supports.
        std::visit(
            [&](auto& d) {
                using D = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<D, Decision::Accept>) {
                    d.userSeq = userSeq;
                    d.replySeq = replySeq;
                } else if constexpr (std::is_same_v<D, Decision::Refuse>) {
                    d.userSeq = userSeq;
                    d.replySeq = replySeq;
                } else if constexpr (std::is_same_v<D, Decision::Unproved>) {
                    d.userSeq = userSeq;
                }
            },
            expected.value);
        EXPECT_EQ(decideReply(entries, baseSeq, id, c.strict), expected) << c.name;
    }
}

TEST(FakeBdkParts, TagAndQuestionOfAnEnvelope)
{
    // Builds the envelope with other options than ask() uses, to show that the question is still
    // cut out exactly, without the text around it.
    const std::string message = Envelope::build("0123456789ab", "How far is the moon", ReplyLang::en, true,
                                                StyleHint::none(), true, 2);
    EXPECT_EQ(FakeBdk::replyTagIn(message), "[vl:0123456789ab]");
    EXPECT_EQ(FakeBdk::questionIn(message), "How far is the moon");
    // Text without a marker gives an empty tag and no error.
    EXPECT_EQ(FakeBdk::replyTagIn("no marker here"), "");
}
