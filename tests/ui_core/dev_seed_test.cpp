/*
 * Covers the made-up data behind a developer run: the fake login, the legacy folder, the sample
 * questions, and the reading and sending of a Shortcut's token. The current time is passed in as
 * an argument, so the written files can be compared with exact values. token() finds the secret in
 * a Shortcut document, and ask() sends such a secret to the gateway in the X-Velmora-Token header.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/shortcut/plist.hpp"
#include "core/shortcut/shortcut_builder.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_dir.hpp"
#include "ui/app_env.hpp"
#include "ui/dev_seed.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(DevSeed, FakeLoginIsUsableAndCompact)
{
    test::TempDir dir;
    DevSeed::writeFakeLogin(dir.path());
    const Credentials credentials(dir / "api-key", dir.path());
    // Compared as text and not as parsed JSON, so key order, the lack of spaces and the lack of a
    // final newline all count.
    EXPECT_EQ(FileUtil::readIfExists(credentials.loginFile()),
              R"({"apiKey":"velmora-fake-test-key","backendUrl":"https://api.varezid.com"})");
    EXPECT_EQ(FileUtil::mode(credentials.loginFile()), 0600u);
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::usable);
}

TEST(DevSeed, LegacyFolderIsRewrittenWithFreshTimes)
{
    test::TempDir dir;
    const fs::path legacy = dir / ".velmora";
    DevSeed::writeLegacyFolder(dir.path(), 1000.0 * 86400000.0);
    EXPECT_EQ(FileUtil::mode(legacy), 0700u);
    // The second call must replace what the first wrote. Stamps lie 86400000 milliseconds, one
    // day, before the time passed in: the first call gives day 999 and the second day 1999, so a
    // leftover from the first would be seen.
    DevSeed::writeLegacyFolder(dir.path(), 2000.0 * 86400000.0);
    const double ts = 1999.0 * 86400000.0;

    EXPECT_EQ(*FileUtil::readJSONValue(legacy / "config.json"), json::parse(R"({
        "bots": {"velmora": {"name": "velmora", "sessionId": "14752726", "strictEcho": true},
                 "kitchen": {"name": "Kitchen", "sessionId": "555", "strictEcho": true}},
        "settings": {"siriLang": "en-US", "port": 18927, "setupPort": 18928}})"));
    const json state = *FileUtil::readJSONValue(legacy / "state.json");
    EXPECT_EQ(state["cursors"]["velmora"]["syncedAt"], ts);
    EXPECT_EQ(*FileUtil::readJSONValue(legacy / "secrets.json"), json({{"bdkApiKey", "velmora-fake-test-key"}}));

    const json tokens = (*FileUtil::readJSONValue(legacy / "tokens.json"))["tokens"];
    // Three and not six: the second write did not append to the first. It is an assertion because
    // the loop below indexes all three.
    ASSERT_EQ(tokens.size(), 3u);
    const std::string_view secrets[] = {DevSeed::legacyToken, DevSeed::legacyToken2, DevSeed::legacyToken3};
    for (std::size_t i = 0; i < 3; ++i) {
        // The file holds the hash of each token, in the same order as the constants listed above.
        EXPECT_EQ(tokens[i]["hash"], DevSeed::sha256Hex(secrets[i]));
        EXPECT_EQ(tokens[i]["createdAt"], ts);
    }
    EXPECT_EQ(tokens[0]["label"], "House Butler");
    // tokens is const, and operator[] on a const JSON value must not be given a missing key, so
    // absence is tested with contains.
    EXPECT_EQ(tokens[1].contains("sessionId"), false);
    EXPECT_EQ(tokens[2]["state"], "retired");
    EXPECT_EQ(tokens[2]["retiredAt"], ts);
    EXPECT_EQ(tokens[2].contains("activatedAt"), false);
}

TEST(DevSeed, Sha256Hex)
{
    // Digests are lower-case hex, and empty input is valid.
    EXPECT_EQ(DevSeed::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DevSeed::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// zh-HK and zh-TW get Traditional Chinese, zh-SG and zh-CN Simplified. A language without a group
// of its own, such as ja-JP, gets the English questions.
TEST(DevSeed, QuestionGroupsFollowTheSiriLanguage)
{
    struct Case {
        std::string_view siri;
        std::string_view first;
        std::string_view record;
    };
    const Case cases[] = {
        {"zh-HK", "週末怎麼安排？", "客廳燈關了嗎？"},   {"zh-TW", "週末怎麼安排？", "客廳燈關了嗎？"},
        {"zh-SG", "周末怎么安排？", "客厅灯关了吗？"},   {"zh-CN", "周末怎么安排？", "客厅灯关了吗？"},
        {"en-GB", "Plan my weekend", "Are the lights off?"}, {"ja-JP", "Plan my weekend", "Are the lights off?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.siri);
        EXPECT_EQ(DevSeed::questions(c.siri)[0], c.first);
        EXPECT_EQ(DevSeed::recordQuestion(c.siri), c.record);
    }
    EXPECT_EQ(DevSeed::questions("en-US")[3], "Tell me a joke");
    EXPECT_EQ(DevSeed::questions("zh-HK")[3], "給我講個笑話");
}

TEST(DevSeed, TokenIsReadFromTheShortcutDocument)
{
    test::TempDir dir;
    const ShortcutBuilder builder;
    // The document comes from the real builder and plist writer, so a change to their layout that
    // token() cannot follow fails here.
    const std::string document = Plist::xml(
        builder.askShortcut("http://kitchen-pc.local:8787", "velmora", "tok-123_abc", "What is it?", "en-US"));
    FileUtil::writePrivateFile(dir / "Ask.unsigned.shortcut", document);
    EXPECT_EQ(DevSeed::token(dir / "Ask.unsigned.shortcut"), "tok-123_abc");

    // The developer signer's file keeps the document after its mark.
    AppEnv::copyingSigner(dir / "Ask.unsigned.shortcut", dir / "Ask.shortcut");
    EXPECT_EQ(DevSeed::token(dir / "Ask.shortcut"), "tok-123_abc");

    // The name and the value on different lines, other keys between them.
    FileUtil::writePrivateFile(dir / "spread.shortcut", "<dict>\n<string>X-Velmora-Token</string>\n"
                                                        "<key>other</key>\n<string>no</string>\n"
                                                        "<key>string</key>\n   <string>tok-spread</string>\n</dict>");
    // The value taken is the one after the "string" key that follows the header name; "no" belongs
    // to another key and is passed over.
    EXPECT_EQ(DevSeed::token(dir / "spread.shortcut"), "tok-spread");

    // A file signed by the system's tool is no text; other files hold no token.
    FileUtil::writePrivateFile(dir / "signed.shortcut", std::string("AEA1\0\xff\xfe", 7) + document);
    // The length 7 counts the four letters of the mark, the NUL and two bytes that are not valid
    // UTF-8. Without it the string would end at the NUL, leaving just the mark before the
    // document, and the token would be found as in the copying signer's file.
    EXPECT_EQ(DevSeed::token(dir / "signed.shortcut"), std::nullopt);
    FileUtil::writePrivateFile(dir / "plain.shortcut", "<key>string</key><string>nothing</string>");
    // A "string" key alone is not enough; the header name has to come before it.
    EXPECT_EQ(DevSeed::token(dir / "plain.shortcut"), std::nullopt);
    EXPECT_EQ(DevSeed::token(dir / "missing.shortcut"), std::nullopt);
    EXPECT_EQ(DevSeed::token(std::nullopt), std::nullopt);
}

TEST(DevSeed, AskPostsOneQuestionAsTheShortcutWould)
{
    test::LoopbackServer gateway;
    // An error reply is scripted to show that ask() does not throw on a 500 status.
    gateway.route("POST", "/v1/ask", test::ScriptedResponse{.status = 500, .body = "ignored"});
    DevSeed::ask(gateway.port(), "tok-123", "velmora", "Will it rain tomorrow?");
    // Must stop the test when it fails, since front() on an empty list is undefined.
    ASSERT_EQ(gateway.requestCount(), 1u);
    const auto request = gateway.requests().front();
    EXPECT_EQ(request.target, "/v1/ask");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Velmora-Token"), "tok-123");
    EXPECT_EQ(json::parse(request.body), json({{"bot", "velmora"}, {"text", "Will it rain tomorrow?"}}));

    // Nobody listening any more: nothing is thrown.
    std::uint16_t gone = 0;
    {
        test::LoopbackServer closed;
        // The port is copied out because the server is destroyed at the end of this block, which
        // leaves a port number that was just in use and now has no listener.
        gone = closed.port();
    }
    EXPECT_NO_THROW(DevSeed::ask(gone, "tok", "velmora", "Hello?"));
}

} // namespace
} // namespace velmora
