#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"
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
    ASSERT_EQ(tokens.size(), 3u);
    const std::string_view secrets[] = {DevSeed::legacyToken, DevSeed::legacyToken2, DevSeed::legacyToken3};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tokens[i]["hash"], DevSeed::sha256Hex(secrets[i]));
        EXPECT_EQ(tokens[i]["createdAt"], ts);
    }
    EXPECT_EQ(tokens[0]["label"], "House Butler");
    EXPECT_EQ(tokens[1].contains("sessionId"), false);
    EXPECT_EQ(tokens[2]["state"], "retired");
    EXPECT_EQ(tokens[2]["retiredAt"], ts);
    EXPECT_EQ(tokens[2].contains("activatedAt"), false);
}

TEST(DevSeed, Sha256Hex)
{
    EXPECT_EQ(DevSeed::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(DevSeed::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace velmora
