#include <filesystem>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/bot/curl_transport.hpp"
#include "core/store/config_store.hpp"
#include "core/store/file_util.hpp"
#include "ui/host_fixture.hpp"
#include "ui/shortcut_file.hpp"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

struct ShortcutsOverHost : test::HostFixture {
    // One GET of the running gateway, as a phone fetching a download link would.
    HTTPResponse get(const std::string& url)
    {
        asio::io_context loop;
        CurlTransport transport(loop);
        HTTPRequest request;
        request.url = url;
        return runBlocking(loop, transport.send(std::move(request)));
    }
    // Everything the log files hold now.
    std::string logText() const
    {
        std::string all;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(home.logs(), error))
            if (entry.is_regular_file())
                all += FileUtil::readIfExists(entry.path()).value_or("");
        return all;
    }
    // A developer launch seeded to `level`, the fake bot service answering at once.
    AppModel& launchSeeded(DevSeed::Level level)
    {
        bdk.createSession(std::string(DevSeed::fakeBot), 0);
        bdk.createSession(std::string(DevSeed::fakeBot2), 0);
        bdk.setAnswer(test::FakeBdk::Answer{.afterMs = 20});
        auto e = env();
        e.dev = true;
        e.seed = level;
        e.sign = AppEnv::copyingSigner;
        return launch(e);
    }
};

// Unsigned, then signed by the developer signer after the consent; the file goes out by link once.
TEST_F(ShortcutsOverHost, MakesUnsignedAndSignedShortcutsAndHandsOutTheirFiles)
{
    saveKey("sk-test-key-0123456789");
    bdk.createSession("Kitchen", 0);
    auto e = env();
    e.sign = AppEnv::copyingSigner;
    auto& m = launch(e);
    ASSERT_TRUE(test::await(m.addByName("Kitchen", "Kitchen", true))) << testing::PrintToString(toasts());
    ShortcutInput input;
    input.bot = m.snapshot().bots.at(0).key;

    const auto plain = test::await(m.makeShortcut(input, false));
    ASSERT_TRUE(plain) << testing::PrintToString(toasts());
    EXPECT_FALSE(plain->isSigned);
    const BuiltFile plainFile = m.builds().at(plain->tokenId);
    EXPECT_EQ(plainFile.file, home.shortcuts() / plain->tokenId / (plain->name + ".unsigned.shortcut"));
    EXPECT_TRUE(fs::exists(plainFile.file));
    const auto port = std::to_string(m.status()->port);
    EXPECT_EQ(plain->host, "kitchen-pc.local:" + port);
    ASSERT_EQ(m.snapshot().tokens.size(), 1u);
    EXPECT_EQ(m.snapshot().tokens[0].state, TokenState::pending);
    EXPECT_TRUE(m.snapshot().tokens[0].hasFile);
    EXPECT_EQ(m.snapshot().tokens[0].builtFor, "kitchen-pc.local:" + port);

    // Signing needs the consent, which then stands in config.json.
    EXPECT_FALSE(test::await(m.makeShortcut(input, true)));
    EXPECT_EQ(m.snapshot().tokens.size(), 1u) << "no token without the consent";
    input.name = "Kitchen Helper";
    const auto signedBuild = test::await(m.signAndMake(input));
    ASSERT_TRUE(signedBuild) << testing::PrintToString(toasts());
    EXPECT_TRUE(signedBuild->isSigned);
    const fs::path signedFile = m.builds().at(signedBuild->tokenId).file;
    EXPECT_EQ(signedFile, home.shortcuts() / signedBuild->tokenId / "Kitchen Helper.shortcut");
    EXPECT_TRUE(ShortcutFile::isSigned(signedFile));
    EXPECT_FALSE(fs::exists(signedFile.parent_path() / "Kitchen Helper.unsigned.shortcut"));
    ConfigStore config(home.config());
    config.load();
    EXPECT_EQ(config.settings().appleSigning, true);
    EXPECT_TRUE(m.snapshot().appleSigning);

    // The link names the gateway as the phone reaches it; the gateway serves the file once.
    const auto link = test::await(m.link(signedBuild->tokenId));
    ASSERT_TRUE(link) << testing::PrintToString(toasts());
    const std::string prefix = "http://kitchen-pc.local:" + port + "/dl/";
    ASSERT_TRUE(link->url.starts_with(prefix)) << "the link names another host";
    const std::string id = link->url.substr(prefix.size());
    EXPECT_EQ(id.size(), 22u);
    EXPECT_NEAR(link->expiresAt, FileUtil::nowMs() + 600000, 60000);
    const auto served = get("http://127.0.0.1:" + port + "/dl/" + id);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, FileUtil::readIfExists(signedFile));
    EXPECT_EQ(get("http://127.0.0.1:" + port + "/dl/" + id).status, 404) << "used once";

    // The link is a bearer secret: the log tells that one was made and served, never its address.
    ASSERT_TRUE(test::spinUntil([&] { return logText().find("link-created") != std::string::npos; }, 5000));
    EXPECT_EQ(logText().find(id), std::string::npos) << "the log names the link";
}

// The whole developer launch up to "activity": key, bot, signed Shortcut, an old record and four
// questions asked of the running gateway.
TEST_F(ShortcutsOverHost, DeveloperLaunchSeededToActivityLeavesTheRecordAndTheQuestions)
{
    auto& m = launchSeeded(DevSeed::Level::activity);
    ASSERT_TRUE(m.loaded());
    ASSERT_EQ(m.snapshot().bots.size(), 1u) << testing::PrintToString(toasts());
    ASSERT_EQ(m.snapshot().tokens.size(), 1u);
    EXPECT_TRUE(m.snapshot().appleSigning);
    EXPECT_TRUE(m.toasts().empty());
    const TokenView& shortcut = m.snapshot().tokens[0];

    std::vector<ActivityRecord> records;
    ASSERT_TRUE(test::spinUntil([&] {
        records = test::await(m.host().recentActivity(50));
        return records.size() >= 5;
    }));
    ASSERT_EQ(records.size(), 5u);
    std::vector<std::string> asked;
    for (const auto& r : records) {
        EXPECT_EQ(r.tokenId, shortcut.id);
        if (r.outcome == "upstream") {
            EXPECT_EQ(r.reason, "timeout");
            EXPECT_EQ(r.durationMs, 9200);
            EXPECT_EQ(r.replyMs, 3100);
            EXPECT_NEAR(r.at, FileUtil::nowMs() - 86400000.0, 120000);
            EXPECT_EQ(r.botKey, m.snapshot().bots[0].key);
            EXPECT_EQ(r.label, shortcut.label);
            if (r.question)
                EXPECT_EQ(*r.question, "Are the lights off?");
        } else if (r.question) {
            asked.insert(asked.begin(), *r.question); // newest first
        }
    }
    EXPECT_EQ(bdk.posted(m.snapshot().bots[0].sessionId).size(), 4u);
    if (!asked.empty()) // questions are kept only where the folder is excluded from backups
        EXPECT_EQ(asked, (std::vector<std::string>{"Plan my weekend", "What time is it?", "Will it rain tomorrow?",
                                                   "Tell me a joke"}));
}

// Every level: a second bot, an entry Shortcut over both, one made for Simplified Chinese and one
// revoked at once; the Siri language is as it was.
TEST_F(ShortcutsOverHost, DeveloperLaunchSeededToShortcutsLeavesEveryKind)
{
    auto& m = launchSeeded(DevSeed::Level::shortcuts);
    const auto& s = m.snapshot();
    ASSERT_EQ(s.bots.size(), 2u) << testing::PrintToString(toasts());
    EXPECT_EQ(s.siriLang, "en-US");
    ASSERT_EQ(s.tokens.size(), 4u);
    EXPECT_EQ(s.tokens[1].mode, ShortcutMode::entry);
    EXPECT_EQ(s.tokens[1].bots, (std::vector<std::string>{s.bots[0].key, s.bots[1].key}));
    EXPECT_EQ(s.tokens[2].label, "居家对话");
    EXPECT_EQ(s.tokens[2].siriLang, "zh-CN");
    EXPECT_EQ(s.tokens[3].label, "Old Help");
    EXPECT_EQ(s.tokens[3].state, TokenState::retired);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(s.tokens[i].state, TokenState::retired) << i;
}

} // namespace
